// Key tones and call sounds against a real (private) PulseAudio server: the sound must reach the
// chosen sink.
#include "app/callsoundplayer.h"
#include "platform/callsoundoutput.h"
#include "platform/wavoutput.h"
#include "storage/settingkeys.h"
#include "storage/settingsstore.h"
#include "privatepulseaudio.h"
#include "wavfixture.h"

#include <QFile>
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
        QVERIFY2(m_pulse.addSink(QStringLiteral("headset"), QStringLiteral("USB_Headset")), qPrintable(m_pulse.error()));
        QVERIFY(m_pulse.setDefaultSink(QStringLiteral("speaker")));
        QTRY_VERIFY_WITH_TIMEOUT(!QMediaDevices::defaultAudioOutput().isNull(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(QMediaDevices::audioOutputs().size() >= 2, 5000);
    }

    // The popup window's call sounds play on the playback device the settings name, loop without end
    // until the looping sound is stopped, leave a one-shot tone to finish, and close their stream on
    // the sound server when they end. They play without a media framework: none is loaded.
    void callSoundsPlayOnTheChosenDevice()
    {
        QTemporaryDir dir;
        const QString shortTone = dir.filePath("end.wav");
        const QString longTone = dir.filePath("hold.wav");
        QVERIFY(WavFixture::writeFile(shortTone, WavFixture::wavFile(WavFixture::sineTone(8000, 480, 300), 8000)));
        QVERIFY(WavFixture::writeFile(longTone, WavFixture::wavFile(WavFixture::sineTone(8000, 440, 1500), 8000)));
        SettingsStore settings(dir.filePath("sftpdata"));
        settings.save_devices({{SettingKeys::playback, QStringLiteral("PulseAudio: USB_Headset")}});

        CallSoundPlayer player(&settings);
        QCOMPARE(player.deviceDescription(), QStringLiteral("USB_Headset"));
        // Waits until the player's thread has handled everything asked of it so far.
        const auto handled = [&player] { QMetaObject::invokeMethod(player.output(), [] {}, Qt::BlockingQueuedConnection); };
        const auto streams = [this](const char *sink) { return m_pulse.streamsOn(QString::fromLatin1(sink)); };

        // A one-shot tone plays once and its stream closes by itself.
        player.playSound(shortTone, 1);
        QTRY_COMPARE_WITH_TIMEOUT(streams("headset"), 1, 5000);
        QCOMPARE(streams("speaker"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(streams("headset"), 0, 5000);

        // Hold music loops past the end of its file until it is stopped.
        player.playSound(longTone, CallSoundSink::LoopForever);
        QTRY_COMPARE_WITH_TIMEOUT(streams("headset"), 1, 5000);
        QTest::qWait(2500);
        QCOMPARE(streams("headset"), 1);
        player.stopLoopingSound();
        QTRY_COMPARE_WITH_TIMEOUT(streams("headset"), 0, 5000);

        // Stopping the looping sound leaves an end tone playing.
        player.playSound(longTone, 1);
        QTRY_COMPARE_WITH_TIMEOUT(streams("headset"), 1, 5000);
        player.stopLoopingSound();
        handled();
        QCOMPARE(streams("headset"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(streams("headset"), 0, 5000);

        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY2(!maps.readAll().contains("libgstreamer"), "a media framework was loaded");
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
