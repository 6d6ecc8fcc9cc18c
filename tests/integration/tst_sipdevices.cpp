// The engine's audio devices against the SIP core with a private PulseAudio whose null sinks are
// playback devices: the lists for the settings screen.

#include "enginefixture.h"
#include "privatepulseaudio.h"

#include "storage/settingsstore.h"

#include <QtTest>

#include <linphone/core.h>

#include <memory>

class TestSipDevices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void listsNameTheCoreDevices();
    void storedChoiceReachesTheCore();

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
    const QMap<QString, QStringList> lists = m_engine->phone()->getAudioDevices().result();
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

// The stored names become the core's playback and ring cards and its microphone gain. The test core
// streams from a file (no sound card), so its call device objects stay empty; the card the choice
// selected is what the core records.
void TestSipDevices::storedChoiceReachesTheCore()
{
    m_engine = std::make_unique<EngineFixture>();
    m_engine->settings().save_devices({{"playback", "USB_Headset"}, {"ringback", "Speakers"}, {"captureGain", "4"}});
    QVERIFY(m_engine->startEngine());
    SipPhone *phone = m_engine->phone();
    phone->init_sound_devices();
    const QStringList applied = phone->runOnEngine([phone] {
        LinphoneCore *core = phone->core();
        auto text = [](const char *value) { return QString::fromLocal8Bit(value ? value : ""); };
        return QStringList{text(linphone_core_get_playback_device(core)), text(linphone_core_get_ringer_device(core)),
                           QString::number(double(linphone_core_get_mic_gain_db(core)))};
    });
    QVERIFY2(applied.at(0).endsWith(QStringLiteral(": USB_Headset")), qPrintable(applied.join(QLatin1Char('|'))));
    QVERIFY2(applied.at(1).endsWith(QStringLiteral(": Speakers")), qPrintable(applied.join(QLatin1Char('|'))));
    QCOMPARE(applied.at(2), QStringLiteral("4"));

    // A stored name that is gone falls back to the first playback device for both.
    m_engine->settings().save_devices({{"playback", "Gone"}, {"ringback", "Gone"}});
    phone->init_sound_devices();
    const QStringList fallback = phone->runOnEngine([phone] {
        LinphoneCore *core = phone->core();
        return QStringList{QString::fromLocal8Bit(linphone_core_get_playback_device(core)),
                           QString::fromLocal8Bit(linphone_core_get_ringer_device(core))};
    });
    QCOMPARE(fallback.at(0), fallback.at(1));
    QVERIFY2(!fallback.at(0).endsWith(QStringLiteral(": USB_Headset")), qPrintable(fallback.join(QLatin1Char('|'))));
}

QTEST_GUILESS_MAIN(TestSipDevices)
#include "tst_sipdevices.moc"
