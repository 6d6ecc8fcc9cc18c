// Key-tone output against a real (private) PulseAudio server: the tone must reach the chosen sink.
#include "platform/wavoutput.h"
#include "privatepulseaudio.h"
#include "wavfixture.h"

#include <QMediaDevices>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <cmath>

class TestWavPlayback : public QObject {
    Q_OBJECT
    PrivatePulseAudio m_pulse;

    static double rms(const QByteArray &s16)
    {
        double sum = 0;
        const qsizetype n = s16.size() / 2;
        for (qsizetype i = 0; i < n; ++i) {
            const double v = qFromLittleEndian<qint16>(s16.constData() + 2 * i) / 32768.0;
            sum += v * v;
        }
        return n ? std::sqrt(sum / double(n)) : 0.0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.error()));
        QVERIFY2(m_pulse.addSink(QStringLiteral("speaker"), QStringLiteral("Speaker")), qPrintable(m_pulse.error()));
        QVERIFY(m_pulse.setDefaultSink(QStringLiteral("speaker")));
        QTRY_VERIFY_WITH_TIMEOUT(!QMediaDevices::defaultAudioOutput().isNull(), 5000);
    }

    void toneReachesTheDefaultSinkFromAWorkerThread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("dtmf.wav");
        QVERIFY(WavFixture::writeFile(path, WavFixture::wavFile(WavFixture::sineTone(16000, 1209, 400, 0.8), 16000)));

        // Record what the sink plays through its monitor source.
        QProcess recorder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        recorder.setProcessEnvironment(env);
        recorder.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("speaker.monitor"), QStringLiteral("--raw"),
                                                 QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"),
                                                 QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
        QVERIFY(recorder.waitForStarted(5000));
        QTest::qWait(300);

        bool played = false;
        std::unique_ptr<QThread> worker(QThread::create([&] { played = WavOutput::playSync(path); }));
        worker->start();
        QVERIFY(worker->wait(15000));
        QVERIFY(played);
        QTest::qWait(300);
        recorder.terminate();
        QVERIFY(recorder.waitForFinished(5000));
        const QByteArray captured = recorder.readAllStandardOutput();
        QVERIFY2(captured.size() > 16000, "the monitor recorded something");
        QVERIFY2(rms(captured) > 0.05, qPrintable(QStringLiteral("rms %1").arg(rms(captured))));
    }
};

QTEST_MAIN(TestWavPlayback)
#include "tst_wavplayback.moc"
