/*
 * Checks the platform wrappers without real desktop services. RegistryValues keeps a run value
 * that reads back as written, and ThemeSource takes VANTUAI_THEME first and otherwise the system's
 * answer. Browser::openUrl reports failure on the offscreen platform, WavOutput::readWav accepts
 * 8- and 16-bit PCM while rejecting float, 24-bit, truncated and non-RIFF data, and playSync fails
 * without an output device. initTestCase runs first and sets test-mode standard paths and an
 * unreachable PulseAudio server, which the device test relies on.
 */
#include "platform/browser.h"
#include "platform/registryvalues.h"
#include "platform/themesource.h"
#include "platform/wavoutput.h"
#include "wavfixture.h"

#include <QGuiApplication>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Test mode moves QStandardPaths locations to test-specific ones, keeping anything stored
        // under them away from the user's files.
        QStandardPaths::setTestModeEnabled(true);
        // No audio server at all: the no-device path below is certain.
        qputenv("PULSE_SERVER", "unix:/nonexistent/vantuai-test");
    }

    void runValueIsWrittenAndReadBack()
    {
        // Writing 1 and then 0 shows the value is rewritten, not only created once.
        RegistryValues::setRun(QStringLiteral("1"));
        QCOMPARE(RegistryValues::run(), QStringLiteral("1"));
        RegistryValues::setRun(QStringLiteral("0"));
        QCOMPARE(RegistryValues::run(), QStringLiteral("0"));
    }

    // The environment's choice first, then the system's: without a session bus (the test environment)
    // the system's answer is light. The settings portal itself: tests/integration/tst_themeportal.cpp.
    void themeFollowsTheEnvironmentThenTheSystem()
    {
        // With no override set, isSystemDarkMode has to consult the environment variable and then
        // the system.
        ThemeSource::setOverride(std::nullopt);
        qputenv("VANTUAI_THEME", "dark");
        QVERIFY(ThemeSource::isSystemDarkMode());
        qputenv("VANTUAI_THEME", "light");
        QVERIFY(!ThemeSource::isSystemDarkMode());
        qunsetenv("VANTUAI_THEME");
        // Once both the variable and the bus address are gone, the result is the system fallback,
        // false.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QVERIFY(!ThemeSource::isSystemDarkMode());
    }

    // Without an opener set by a test the URL goes to the platform's services. The tests' offscreen
    // platform has no browser: it says so, naming the URL, and the call reports the failure.
    void browserHandsTheUrlToThePlatform()
    {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("a real browser would open: run offscreen, as scripts/test does");
        const QUrl url(QStringLiteral("https://127.0.0.1/terms"));
        // The URL is escaped before it becomes a pattern, so its dots and slashes are matched
        // literally in the warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(url.toString())));
        QVERIFY(!Browser::openUrl(url));
    }

    void readWav_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("pcmBytes");
        const QByteArray tone = WavFixture::sineTone(16000, 941, 100);
        const QByteArray good = WavFixture::wavFile(tone, 16000);
        // Valid rows expect pcm to hold exactly as many bytes as were passed to wavFile.
        QTest::newRow("16 kHz mono 16-bit") << good << true << 16000 << int(tone.size());
        QTest::newRow("8 kHz 8-bit") << WavFixture::wavFile(QByteArray(800, char(128)), 8000, 1, 8) << true << 8000 << 800;
        // Float data is refused even at 16 bits.
        QTest::newRow("float encoding") << WavFixture::wavFile(tone, 16000, 1, 16, 3) << false << 0 << 0;
        QTest::newRow("24-bit") << WavFixture::wavFile(tone, 16000, 1, 24) << false << 0 << 0;
        // Ten bytes fewer than the data chunk declares makes the file invalid rather than partly
        // read.
        QTest::newRow("data chunk cut short") << good.left(good.size() - 10) << false << 0 << 0;
        QTest::newRow("header only") << good.left(12) << false << 0 << 0;
        QTest::newRow("not RIFF") << QByteArray("ID3\x03 this is an mp3") << false << 0 << 0;
        QTest::newRow("empty") << QByteArray() << false << 0 << 0;
    }

    void readWav()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.wav");
        QVERIFY(WavFixture::writeFile(path, bytes));
        QString error;
        const auto wav = WavOutput::readWav(path, &error);
        QCOMPARE(wav.has_value(), valid);
        if (valid) {
            QTEST(wav->format.sampleRate(), "rate");
            QTEST(int(wav->pcm.size()), "pcmBytes");
        } else {
            // A rejected file must also give a reason through error.
            QVERIFY(!error.isEmpty());
        }
    }

    void playWithoutDeviceReturnsAtOnce()
    {
        // Checks the premise: if an output device existed, the false results below would mean
        // something else.
        QVERIFY(QMediaDevices::audioOutputs().isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath("t.wav");
        QVERIFY(WavFixture::writeFile(path, WavFixture::wavFile(WavFixture::sineTone(16000, 697, 5000), 16000)));
        // Both a readable file and a missing one give false when no device exists.
        QVERIFY(!WavOutput::playSync(path));
        QVERIFY(!WavOutput::playSync(dir.filePath("missing.wav")));
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
