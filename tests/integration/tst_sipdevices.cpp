// The engine's audio devices against the SIP core with a private PulseAudio whose null sinks are
// playback devices: the lists for the settings screen.

#include "enginefixture.h"
#include "privatepulseaudio.h"

#include <QtTest>

#include <linphone/core.h>

#include <memory>

class TestSipDevices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void listsNameTheCoreDevices();

private:

    PrivatePulseAudio m_pulse;
    std::unique_ptr<EngineFixture> m_engine;
};

void TestSipDevices::initTestCase()
{
    QVERIFY2(m_pulse.start(), qPrintable(m_pulse.error()));
    QVERIFY(m_pulse.addSink(QStringLiteral("speaker"), QStringLiteral("Speakers")));
    QVERIFY(m_pulse.addSink(QStringLiteral("headset"), QStringLiteral("USB_Headset")));
    // Each null sink brings its monitor source: the capture devices.
}

void TestSipDevices::cleanup()
{
    m_engine.reset();
}

void TestSipDevices::listsNameTheCoreDevices()
{
    m_engine = std::make_unique<EngineFixture>();
    QVERIFY(m_engine->startEngine());
    const QMap<QString, QStringList> lists = m_engine->phone()->getAudioDevices();
    QCOMPARE(lists.keys(), QStringList({"capture", "playback"}));
    const QStringList all = lists.value(QStringLiteral("playback")) + lists.value(QStringLiteral("capture"));
    // The PulseAudio sinks by their descriptions, in the core's order.
    const QStringList playback = lists.value(QStringLiteral("playback"));
    QVERIFY2(playback.indexOf(QStringLiteral("Speakers")) >= 0
                 && playback.indexOf(QStringLiteral("Speakers")) < playback.indexOf(QStringLiteral("USB_Headset")),
             qPrintable(playback.join(QLatin1Char(','))));
    for (const QString &name : all) {
        QVERIFY2(!name.contains(QLatin1String("--{")), qPrintable(name));
        QVERIFY(name != QLatin1String("Default Playback") && name != QLatin1String("Default Capture"));
    }
}

QTEST_GUILESS_MAIN(TestSipDevices)
#include "tst_sipdevices.moc"
