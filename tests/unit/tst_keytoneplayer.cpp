#include "sip/keytoneplayer.h"

#include <QMutex>
#include <QTest>
#include <QThread>

namespace {
// Stands in for the synchronous sound output: records the order of tones and takes as long as a
// short tone does, on the worker thread.
struct RecordingOutput {
    QMutex mutex;
    QStringList played;
    QList<QThread *> threads;

    WindowSoundPlayer::PlayFunction function()
    {
        return [this](const QString &path) {
            {
                QMutexLocker lock(&mutex);
                played << path;
                threads << QThread::currentThread();
            }
            QThread::msleep(150);
        };
    }
    QStringList snapshot()
    {
        QMutexLocker lock(&mutex);
        return played;
    }
};
} // namespace

class TestKeyTonePlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fiveQuickPressesPlayFirstSecondAndFifth()
    {
        RecordingOutput output;
        KeyTonePlayer player(output.function());
        player.play("1");
        QTRY_COMPARE(output.snapshot(), QStringList({"1"})); // the first tone is playing
        for (const char *key : {"2", "3", "4", "5"})
            player.play(key);
        QTRY_COMPARE_WITH_TIMEOUT(output.snapshot().size(), 3, 5000);
        QTest::qWait(400); // nothing further may follow
        QCOMPARE(output.snapshot(), QStringList({"1", "2", "5"}));
        QVERIFY2(!output.threads.contains(QThread::currentThread()), "tones never play on the GUI thread");
    }

    void keyAfterTheQueueRanDryStillPlays()
    {
        RecordingOutput output;
        KeyTonePlayer player(output.function());
        player.play("1");
        QTRY_COMPARE(output.snapshot().size(), 1);
        QTest::qWait(300); // the worker has finished and announced it
        player.play("2");
        QTRY_COMPARE(output.snapshot(), QStringList({"1", "2"}));

        // A key that arrives while the worker is just running dry is not lost either.
        for (int i = 0; i < 20; ++i) {
            player.play(QString::number(i % 10));
            QTest::qWait(150 + (i % 3) * 5);
        }
        QTRY_COMPARE_WITH_TIMEOUT(output.snapshot().size(), 22, 10000);
    }

    void stoppingMidQueueDoesNotHang()
    {
        RecordingOutput output;
        {
            KeyTonePlayer player(output.function());
            player.play("1");
            player.play("2");
            player.play("3");
        } // destroyed while playing: waits for the current tone only
        QVERIFY(output.snapshot().size() <= 1);
    }

    void toneFiles_data()
    {
        QTest::addColumn<QChar>("key");
        QTest::addColumn<QString>("file");
        QTest::newRow("0") << QChar('0') << "./share/sounds/win-dtmf-0.wav";
        QTest::newRow("9") << QChar('9') << "./share/sounds/win-dtmf-9.wav";
        QTest::newRow("*") << QChar('*') << "./share/sounds/win-dtmf-star.wav";
        QTest::newRow("#") << QChar('#') << "./share/sounds/win-dtmf-pound.wav";
        QTest::newRow("A") << QChar('A') << "";
        QTest::newRow("full-width 1") << QChar(0xFF11) << "";
    }

    void toneFiles()
    {
        QFETCH(QChar, key);
        QTEST(KeyTonePlayer::toneFile(key), "file");
    }
};

QTEST_GUILESS_MAIN(TestKeyTonePlayer)
#include "tst_keytoneplayer.moc"
