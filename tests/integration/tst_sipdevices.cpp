// The engine's audio devices against the SIP core with a private PulseAudio whose null sinks are
// playback devices: the lists for the settings screen, the stored choice, the ringtone.

#include "enginefixture.h"
#include "privatepulseaudio.h"
#include "rawsippeer.h"
#include "waituntil.h"
#include "wavfixture.h"

#include "storage/settingsstore.h"

#include <QtTest>

#include <linphone/core.h>

#include <memory>

#include <signal.h>

class TestSipDevices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void listsNameTheCoreDevices();
    void storedChoiceReachesTheCore();
    void ringsAfterTheRingingResponse_data();
    void ringsAfterTheRingingResponse();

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

void TestSipDevices::ringsAfterTheRingingResponse_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("answered") << QStringLiteral("answer");
    QTest::newRow("declined") << QStringLiteral("decline");
    QTest::newRow("caller cancels") << QStringLiteral("cancel");
}

// An incoming call rings on the ringer device the settings name, and only once it was answered 180
// Ringing: the sound server hangs while the INVITE arrives, and the 180 must come all the same (when the
// ringtone started first, the 180 waited for the sound server's 30 s timeout). The ringtone stops
// however the ringing ends.
void TestSipDevices::ringsAfterTheRingingResponse()
{
    QFETCH(QString, ending);
    m_engine = std::make_unique<EngineFixture>();
    QVERIFY(QDir().mkpath(m_engine->programDir() + QStringLiteral("/share/sounds")));
    QVERIFY(WavFixture::writeFile(m_engine->programDir() + QStringLiteral("/share/sounds/ring.wav"),
                                  WavFixture::wavFile(WavFixture::sineTone(8000, 440, 1000), 8000)));
    m_engine->settings().save_devices({{"playback", "USB_Headset"}, {"ringback", "Speakers"}});
    QVERIFY(m_engine->startEngine());
    SipPhone *phone = m_engine->phone();
    phone->init_sound_devices();
    const QString ringer = phone->runOnEngine(
        [phone] { return QString::fromLocal8Bit(linphone_core_get_ringer_device(phone->core())); });
    QVERIFY2(ringer.endsWith(QStringLiteral(": Speakers")), qPrintable(ringer));

    const quint16 port = quint16(phone->snapshot().sipPort);
    RawSipPeer caller;
    const QByteArray callId = "ring-" + ending.toLatin1() + "@127.0.0.1";
    const QByteArray callIdLine = "Call-ID: " + callId;
    const auto ringingSent = [&] {
        for (const QByteArray &datagram : caller.received()) {
            if (datagram.startsWith("SIP/2.0 180 ") && datagram.contains(callIdLine))
                return true;
        }
        return false;
    };
    ::kill(pid_t(m_pulse.processId()), SIGSTOP);
    const bool sent = caller.send(caller.invite(callId, port, "1001", "", {}), port) && waitUntil(ringingSent, 10000);
    ::kill(pid_t(m_pulse.processId()), SIGCONT);
    QVERIFY2(sent, "no 180 Ringing while the sound server hung");

    QVERIFY(waitUntil([this] { return m_pulse.streamsOn(QStringLiteral("speaker")) == 1; }, 10000));
    QCOMPARE(m_pulse.streamsOn(QStringLiteral("headset")), 0);

    if (ending == QLatin1String("answer"))
        phone->requestAccept();
    else if (ending == QLatin1String("decline"))
        phone->requestHangup(LinphoneReasonDeclined);
    else
        QVERIFY(caller.send(caller.request("CANCEL", callId, port, "1001", "", {}), port));
    QVERIFY(waitUntil([this] { return m_pulse.streamsOn(QStringLiteral("speaker")) == 0; }, 10000));
    if (ending == QLatin1String("answer"))
        QVERIFY(m_engine->waitForEvent(LinphoneCallStateStreamsRunning) >= 0);
    else
        QVERIFY(m_engine->waitFor([phone] { return phone->isIdle(); }));
}

QTEST_GUILESS_MAIN(TestSipDevices)
#include "tst_sipdevices.moc"
