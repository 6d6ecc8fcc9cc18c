// Call state handling of the engine against real far ends: sipp calling through kamailio, sipp
// answering or refusing the engine's calls. Checks the call-update events, CallInfo, the busy
// decline, the end sounds and the end of the engine during a call.

#include "enginefixture.h"
#include "kamailioserver.h"
#include "sipppeer.h"

#include <QtTest>

#include <linphone/core.h>

#include <memory>

namespace {
const QString kUser = QStringLiteral("1001");
const QString kPassword = QStringLiteral("pw1001");
const QString kHangupSound = QStringLiteral("./share/sounds/hangup.wav x 1");
const QString kFailedSound = QStringLiteral("./share/sounds/failed.wav x 1");
const QString kHoldSound = QStringLiteral("./share/sounds/hold.wav x -1");

} // namespace

class TestSipCallStates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void incomingCallWithPbxHeaders();
    void callerDisplayRules_data();
    void callerDisplayRules();
    void secondCallIsBusy();
    void endReasonsChooseTheSound_data();
    void endReasonsChooseTheSound();
    void missedCalls_data();
    void missedCalls();
    void requestsOfOneTurnServedInOrder();
    void heldCallEndedByFarEnd();
    void exitDuringCallSendsByeFirst();
    void videoOfferIsAnsweredWithAudio();

private:
    // A sipp caller through the proxy to the engine's account.
    std::unique_ptr<SippPeer> makeCaller(int hangupAfterMs = 0);
    // Waits for IncomingReceived and returns the event's call handle.
    // The id of the first ringing call, 0 when none rang.
    quint64 waitForIncoming();
    // Answers the ringing call and waits for StreamsRunning.
    bool answer();
    // Engine thread: places a call to uri.
    void placeCall(const QString &uri);

    KamailioServer m_server;
    std::unique_ptr<EngineFixture> m_engine;
};

void TestSipCallStates::initTestCase()
{
    m_server.addUser(kUser, kPassword);
    QVERIFY2(m_server.start(), qPrintable(m_server.describe()));
}

void TestSipCallStates::init()
{
    m_engine = std::make_unique<EngineFixture>();
    m_engine->signIn(m_server, kUser, kPassword, QStringLiteral("user"));
    QVERIFY(m_engine->startEngine());
    QVERIFY(m_engine->waitForRegistration(LinphoneRegistrationOk));
}

void TestSipCallStates::cleanup()
{
    m_engine.reset();
}

std::unique_ptr<SippPeer> TestSipCallStates::makeCaller(int hangupAfterMs)
{
    auto caller = std::make_unique<SippPeer>(QStringLiteral("uac_incoming_call.xml"));
    caller->setService(kUser);
    caller->setRemote(m_server.port());
    caller->setVar(QStringLiteral("hangup_after_ms"), QString::number(hangupAfterMs));
    return caller;
}

quint64 TestSipCallStates::waitForIncoming()
{
    const int index = m_engine->waitForEvent(LinphoneCallStateIncomingReceived);
    return index < 0 ? 0 : m_engine->events().at(index).call;
}

bool TestSipCallStates::answer()
{
    m_engine->phone()->requestAccept();
    return m_engine->waitForEvent(LinphoneCallStateStreamsRunning) >= 0;
}

void TestSipCallStates::placeCall(const QString &uri)
{
    SipPhone *phone = m_engine->phone();
    phone->runOnEngine([phone, uri] { linphone_core_invite(phone->core(), uri.toUtf8().constData()); });
}

void TestSipCallStates::incomingCallWithPbxHeaders()
{
    auto caller = makeCaller();
    QVERIFY(caller->start());
    const quint64 handle = waitForIncoming();
    QVERIFY2(handle != 0, qPrintable(caller->describe()));

    // The ringing event carries the call's place, phase and the PBX's caller details.
    const CallEvent event = m_engine->events().first();
    QCOMPARE(event.kind, CallEvent::Kind::State);
    QCOMPARE(event.state, int(LinphoneCallStateIncomingReceived));
    QCOMPARE(event.leg, CallEvent::Leg::Current);
    QCOMPARE(event.phase, CallEvent::Phase::Incoming);
    QCOMPARE(event.release, CallEvent::Release::None);
    QVERIFY(event.incoming);
    QCOMPARE(event.party.name, QStringLiteral("山田 太郎"));
    QCOMPARE(event.party.organization, QStringLiteral("株式会社サンプル商事"));
    QCOMPARE(event.party.number, QStringLiteral("0312345678"));
    QCOMPARE(event.party.aiPhoneNumber, QStringLiteral("0501234567"));
    QCOMPARE(event.party.scenarioName, QStringLiteral("代表受付"));
    QCOMPARE(event.party.uniqueId, QStringLiteral("pbx20240401120000000"));
    QCOMPARE(handle, m_engine->phone()->snapshot().current.handle);
    QVERIFY(m_engine->waitFor([&] { return m_engine->incomingSignals() == 1; }));
    QVERIFY(m_engine->phone()->isIncomingRinging());
    QVERIFY(!m_engine->phone()->isIdle());

    const std::optional<CallInfo> info = m_engine->phone()->callInfo(handle);
    QVERIFY(info.has_value());
    QCOMPARE(info->displayName, QStringLiteral("山田 太郎"));
    QCOMPARE(info->callerNumber, QStringLiteral("0312345678"));
    QCOMPARE(info->number, QStringLiteral("0312345678"));
    QCOMPARE(info->alertInfoNumber, QStringLiteral("123"));
    QCOMPARE(info->callIdentifier, QStringLiteral("bb-call-0001"));
    QCOMPARE(info->monitor, false);
    QCOMPARE(m_engine->phone()->lastCallerNumber(), QStringLiteral("0312345678"));

    // The caller's name and organization are written onto the remote address for the screens.
    SipPhone *phone = m_engine->phone();
    const QString organization = phone->runOnEngine([phone] {
        const LinphoneAddress *remote = linphone_call_get_remote_address(phone->callSlots().current());
        return QString::fromUtf8(linphone_address_get_header(remote, "organization"));
    });
    QCOMPARE(organization, QStringLiteral("株式会社サンプル商事"));
    QVERIFY(m_engine->logText().contains(QStringLiteral("] [SipPhone] IncomingReceived callId: bb-call-0001\n")));
    QVERIFY(m_engine->logText().contains(QStringLiteral("] callerNumber 0312345678\n")));

    // Declining the ringing call: the caller sees 603, the slot empties.
    m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(caller->waitForFinished(15000), qPrintable(caller->describe()));
    QCOMPARE(caller->trace().receivedStatusCodes().last(), 603);
    QVERIFY(m_engine->waitForEvent(LinphoneCallStateReleased) >= 0);
    QVERIFY(m_engine->phone()->isIdle());
    QVERIFY(!m_engine->phone()->callInfo(handle).has_value());
}

void TestSipCallStates::callerDisplayRules_data()
{
    QTest::addColumn<QStringList>("keys"); // sipp -key name value pairs
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("callerNumber");
    QTest::addColumn<QString>("alertInfoNumber");
    QTest::addColumn<bool>("monitor");
    QTest::addColumn<QString>("lastCallerNumber");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("pbxCallId"); // identified by BB-Callid, else by the SIP Call-ID

    const QStringList noCaller = {"caller_hdr", "X-No-Caller"};
    QTest::newRow("Anonymous display, anonymous user")
        << (noCaller + QStringList{"from_display", "\"Anonymous\"", "from_user", "anonymous"})
        << "不明" << "非通知設定" << "123" << false << "非通知設定" << "" << true;
    QTest::newRow("anonymous user without display name keeps the user name")
        << (noCaller + QStringList{"from_display", "", "from_user", "anonymous"})
        << "anonymous" << "非通知設定" << "123" << false << "非通知設定" << "" << true;
    QTest::newRow("display name equal to the number")
        << (noCaller + QStringList{"from_display", "\"0312345678\""})
        << "不明" << "0312345678" << "123" << false << "0312345678" << "" << true;
    QTest::newRow("no display name")
        << (noCaller + QStringList{"from_display", ""})
        << "不明" << "0312345678" << "123" << false << "0312345678" << "" << true;
    QTest::newRow("caller name empty keeps the SIP display name")
        << QStringList{"from_display", "\"Suzuki\"", "caller_json", "{\"name\":\"\",\"organization\":\"A\"}"}
        << "Suzuki" << "0312345678" << "123" << false << "0312345678" << "" << true;
    QTest::newRow("invalid caller JSON is logged, SIP display name used")
        << QStringList{"from_display", "\"Suzuki\"", "caller_json", "{\"name\":"}
        << "Suzuki" << "0312345678" << "123" << false << "0312345678"
        << "[OnCallView::viewWillAppear] JSON parsing error: " << true;
    QTest::newRow("MONITOR")
        << QStringList{"caller_json", "{\"name\":\"MONITOR\"}"}
        << "MONITOR" << "0312345678" << "123" << true << "0312345678" << "" << true;
    QTest::newRow("alert-info with empty info")
        << QStringList{"alert_info", "<http://127.0.0.1/ring>;info="}
        << "山田 太郎" << "0312345678" << "" << false << "0312345678" << "" << true;
    QTest::newRow("no alert-info")
        << QStringList{"alert_hdr", "X-No-Alert"}
        << "山田 太郎" << "0312345678" << "" << false << "0312345678" << "" << true;
    QTest::newRow("no BB-Callid: the SIP Call-ID identifies the call")
        << QStringList{"bb_hdr", "X-No-BB"}
        << "山田 太郎" << "0312345678" << "123" << false << "0312345678" << "" << false;
    QTest::newRow("number 999 is not remembered")
        << (noCaller + QStringList{"from_display", "\"Desk\"", "from_user", "999"})
        << "Desk" << "999" << "123" << false << "" << "" << true;
    QTest::newRow("internal number is not remembered")
        << (noCaller + QStringList{"from_display", "\"Desk\"", "from_user", "internal-7"})
        << "Desk" << "internal-7" << "123" << false << "" << "" << true;
}

void TestSipCallStates::callerDisplayRules()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, displayName);
    QFETCH(QString, callerNumber);
    QFETCH(QString, alertInfoNumber);
    QFETCH(bool, monitor);
    QFETCH(QString, lastCallerNumber);
    QFETCH(QString, logLine);
    QFETCH(bool, pbxCallId);

    auto caller = makeCaller();
    for (int i = 0; i + 1 < keys.size(); i += 2)
        caller->setKey(keys.at(i), keys.at(i + 1));
    QVERIFY(caller->start());
    const quint64 handle = waitForIncoming();
    QVERIFY2(handle != 0, qPrintable(caller->describe()));

    const std::optional<CallInfo> info = m_engine->phone()->callInfo(handle);
    QVERIFY(info.has_value());
    QCOMPARE(info->displayName, displayName);
    QCOMPARE(info->callerNumber, callerNumber);
    QCOMPARE(info->alertInfoNumber, alertInfoNumber);
    QCOMPARE(info->monitor, monitor);
    QCOMPARE(m_engine->phone()->lastCallerNumber(), lastCallerNumber);
    const QString sipCallId = caller->trace().messages().first().header(QStringLiteral("Call-ID")).trimmed();
    QVERIFY(!sipCallId.isEmpty());
    QCOMPARE(info->callIdentifier, pbxCallId ? QStringLiteral("bb-call-0001") : sipCallId);
    if (!logLine.isEmpty())
        QVERIFY2(m_engine->logText().contains(QStringLiteral("] ") + logLine), qPrintable(m_engine->logText()));
    else
        QVERIFY(!m_engine->logText().contains(QStringLiteral("JSON parsing error")));

    m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(caller->waitForFinished(15000), qPrintable(caller->describe()));
}

void TestSipCallStates::secondCallIsBusy()
{
    auto first = makeCaller();
    QVERIFY(first->start());
    const quint64 firstHandle = waitForIncoming();
    QVERIFY(firstHandle != 0);
    QVERIFY(answer());

    auto second = makeCaller();
    QVERIFY(second->start());
    QVERIFY2(second->waitForFinished(15000), qPrintable(second->describe()));
    QCOMPARE(second->trace().receivedStatusCodes().last(), 486);

    // The event for the declined call carries its own handle and state 1.
    const int index = m_engine->waitForEvent(LinphoneCallStateIncomingReceived, 5000, 1);
    QVERIFY(index > 0);
    QVERIFY(m_engine->events().at(index).call != firstHandle);
    QVERIFY(m_engine->logText().contains(QStringLiteral("] busy decline call\n")));
    QCOMPARE(m_engine->incomingSignals(), 1);

    // The first call is undisturbed.
    const EngineSnapshot::Data snapshot = m_engine->phone()->snapshot();
    QCOMPARE(snapshot.current.handle, firstHandle);
    QCOMPARE(snapshot.current.state, int(LinphoneCallStateStreamsRunning));
    QCOMPARE(m_engine->phone()->currentCallHoldState(), 0);
    QVERIFY(first->isRunning());
    QVERIFY(m_engine->phone()->callInfo(firstHandle).has_value());

    m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(first->waitForFinished(15000), qPrintable(first->describe()));
    QVERIFY(!first->trace().firstReceivedRequest(QStringLiteral("BYE")).startLine.isEmpty());
}

void TestSipCallStates::endReasonsChooseTheSound_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("sound"); // empty: no sound

    QTest::newRow("far end hangs up") << "incoming-remote-bye" << kHangupSound;
    QTest::newRow("we hang up") << "incoming-local-bye" << kHangupSound;
    QTest::newRow("we decline the ringing call") << "incoming-decline" << kFailedSound;
    QTest::newRow("far end busy (486)") << "uas_busy_486.xml" << kFailedSound;
    QTest::newRow("far end not found (404)") << "uas_notfound_404.xml" << QString();
}

void TestSipCallStates::endReasonsChooseTheSound()
{
    QFETCH(QString, how);
    QFETCH(QString, sound);

    std::unique_ptr<SippPeer> peer;
    if (how.endsWith(QLatin1String(".xml"))) {
        peer = std::make_unique<SippPeer>(how);
        QVERIFY(peer->start());
        placeCall(peer->uri());
        // The outgoing call took the current slot, being placed.
        const int init = m_engine->waitForEvent(LinphoneCallStateOutgoingInit);
        QVERIFY(init >= 0);
        QCOMPARE(m_engine->events().at(init).leg, CallEvent::Leg::Current);
        QCOMPARE(m_engine->events().at(init).phase, CallEvent::Phase::Outgoing);
    } else {
        peer = makeCaller(how == QLatin1String("incoming-remote-bye") ? 300 : 0);
        QVERIFY(peer->start());
        QVERIFY(waitForIncoming() != 0);
        if (how != QLatin1String("incoming-decline")) {
            QVERIFY(answer());
            const int running = m_engine->waitForEvent(LinphoneCallStateStreamsRunning);
            QCOMPARE(m_engine->events().at(running).phase, CallEvent::Phase::Talking);
        }
        if (how != QLatin1String("incoming-remote-bye"))
            m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    }

    QVERIFY(m_engine->waitForEvent(LinphoneCallStateReleased, 15000) >= 0);
    QVERIFY2(peer->waitForFinished(15000), qPrintable(peer->describe()));

    // Exactly one event says the current call was released.
    int released = 0;
    for (const CallEvent &event : m_engine->events())
        released += event.release == CallEvent::Release::CurrentCall;
    QCOMPARE(released, 1);
    QVERIFY(m_engine->waitFor([&] { return !m_engine->sounds().requests().isEmpty(); }));
    QCOMPARE(m_engine->sounds().played(), sound.isEmpty() ? QStringList() : QStringList{sound});
    QVERIFY(m_engine->phone()->isIdle());
}

void TestSipCallStates::missedCalls_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("missed");
    QTest::newRow("caller gives up") << "caller-cancels" << true;
    QTest::newRow("declined by the ringing time-out") << "time-out" << true;
    QTest::newRow("we decline the ringing call") << "decline" << false;
    QTest::newRow("answered, far end hangs up") << "answered" << false;
}

// The end events of an incoming call say whether it was missed: unanswered and not turned down by the
// user (the caller gave up, or the core declined it after ringing too long).
void TestSipCallStates::missedCalls()
{
    QFETCH(QString, how);
    QFETCH(bool, missed);
    if (how == QLatin1String("time-out")) {
        m_engine.reset(); // one engine at a time
        m_engine = std::make_unique<EngineFixture>();
        m_engine->setIncomingTimeoutS(2);
        m_engine->signIn(m_server, kUser, kPassword, QStringLiteral("user"));
        QVERIFY(m_engine->startEngine());
        QVERIFY(m_engine->waitForRegistration(LinphoneRegistrationOk));
    }
    std::unique_ptr<SippPeer> caller;
    if (how == QLatin1String("caller-cancels")) {
        caller = std::make_unique<SippPeer>(QStringLiteral("uac_caller_cancels.xml"));
        caller->setService(kUser);
        caller->setRemote(m_server.port());
        caller->setVar(QStringLiteral("cancel_after_ms"), QStringLiteral("300"));
    } else {
        caller = makeCaller(how == QLatin1String("answered") ? 300 : 0);
    }
    QVERIFY(caller->start());
    const quint64 handle = waitForIncoming();
    QVERIFY2(handle != 0, qPrintable(caller->describe()));
    if (how == QLatin1String("decline"))
        m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    else if (how == QLatin1String("answered"))
        QVERIFY(answer());
    QVERIFY2(m_engine->waitForEvent(LinphoneCallStateReleased, 15000) >= 0, qPrintable(caller->describe()));
    QVERIFY2(caller->waitForFinished(15000), qPrintable(caller->describe()));
    if (how == QLatin1String("time-out"))
        QVERIFY2(QList<int>({486, 603}).contains(caller->trace().receivedStatusCodes().last()), qPrintable(caller->describe()));

    int ended = 0;
    for (const CallEvent &event : m_engine->events()) {
        if (event.call != handle)
            continue;
        if (event.ended()) {
            ++ended;
            QCOMPARE(event.missed, missed);
            QVERIFY(event.incoming);
        } else {
            QVERIFY(!event.missed);
        }
    }
    QVERIFY(ended >= 1);
}

void TestSipCallStates::requestsOfOneTurnServedInOrder()
{
    auto caller = makeCaller();
    QVERIFY(caller->start());
    QVERIFY(waitForIncoming() != 0);

    // Posted from inside an engine task, both requests wait for the same next turn. Accept is served
    // before hang-up: the call is answered and then terminated, not declined.
    SipPhone *phone = m_engine->phone();
    phone->runOnEngine([phone] {
        phone->requestHangup(LinphoneReasonDeclined);
        phone->requestAccept();
    });
    QVERIFY2(caller->waitForFinished(15000), qPrintable(caller->describe()));
    QVERIFY(caller->trace().receivedStatusCodes().contains(200));
    QVERIFY(!caller->trace().receivedStatusCodes().contains(603));
    QVERIFY(!caller->trace().firstReceivedRequest(QStringLiteral("BYE")).startLine.isEmpty());
    QVERIFY(m_engine->logText().contains(QStringLiteral("] [SipPhone] linphone_call_terminate currentCall\n")));
}

void TestSipCallStates::heldCallEndedByFarEnd()
{
    auto caller = makeCaller(1500);
    QVERIFY(caller->start());
    QVERIFY(waitForIncoming() != 0);
    QVERIFY(answer());

    m_engine->phone()->requestHoldToggle();
    const int paused = m_engine->waitForEvent(LinphoneCallStatePaused);
    QVERIFY(paused >= 0);
    QCOMPARE(m_engine->events().at(paused).phase, CallEvent::Phase::Held);
    QCOMPARE(m_engine->phone()->currentCallHoldState(), 1);

    const int end = m_engine->waitForEvent(LinphoneCallStateEnd, 15000);
    QVERIFY2(end >= 0, qPrintable(caller->describe()));
    QCOMPARE(m_engine->events().at(end).release, CallEvent::Release::CurrentCall);
    QVERIFY(m_engine->waitForEvent(LinphoneCallStateReleased) > end);
    QVERIFY(m_engine->waitFor([&] { return m_engine->sounds().played().size() == 2; }));
    QCOMPARE(m_engine->sounds().played(), QStringList({kHoldSound, kHangupSound}));
    // The hold music was stopped before the end sound.
    const QList<RecordingSoundSink::Request> requests = m_engine->sounds().requests();
    int holdAt = -1, stopAt = -1, hangupAt = -1;
    for (int i = 0; i < requests.size(); ++i) {
        if (requests.at(i).file.endsWith(QLatin1String("hold.wav")))
            holdAt = i;
        else if (requests.at(i).isStop() && holdAt >= 0 && stopAt < 0)
            stopAt = i;
        else if (requests.at(i).file.endsWith(QLatin1String("hangup.wav")))
            hangupAt = i;
    }
    QVERIFY(holdAt < stopAt && stopAt < hangupAt);
    QVERIFY2(caller->waitForFinished(15000), qPrintable(caller->describe()));
}

void TestSipCallStates::exitDuringCallSendsByeFirst()
{
    auto caller = makeCaller();
    QVERIFY(caller->start());
    QVERIFY(waitForIncoming() != 0);
    QVERIFY(answer());

    m_engine->stopEngine();

    // The call ended while the loop was still winding down (phoneRunAble 0, not yet -1)...
    int endIndex = -1;
    for (int i = 0; i < m_engine->events().size(); ++i) {
        if (m_engine->events().at(i).state == LinphoneCallStateEnd)
            endIndex = i;
    }
    QVERIFY(endIndex >= 0);
    QCOMPARE(m_engine->runAbleAtEvents().at(endIndex), 0);
    QVERIFY(m_engine->logText().indexOf(QStringLiteral("] SipPhone::run end\n"))
            < m_engine->logText().indexOf(QStringLiteral("] phoneRunAble = -1\n")));
    // ...and the far end got the BYE.
    QVERIFY2(caller->waitForFinished(15000), qPrintable(caller->describe()));
    QVERIFY(!caller->trace().firstReceivedRequest(QStringLiteral("BYE")).startLine.isEmpty());
}

void TestSipCallStates::videoOfferIsAnsweredWithAudio()
{
    // A caller that offers video beside audio (a video phone, or a PBX passing such an offer on): the
    // phone, which has no video codec, takes the call with its audio and declines the video stream
    // (port 0), and the call ends normally at the caller's BYE.
    SippPeer caller(QStringLiteral("uac_offers_video.xml"));
    caller.setService(kUser);
    caller.setRemote(m_server.port());
    QVERIFY(caller.start());
    QVERIFY2(waitForIncoming() != 0, qPrintable(caller.describe()));
    QVERIFY(answer());
    QVERIFY2(caller.waitForFinished(), qPrintable(caller.describe()));
    QCOMPARE(caller.exitCode(), 0);
    QVERIFY(m_engine->waitForEvent(LinphoneCallStateReleased) >= 0);

    SipTraceMessage accepted;
    for (const SipTraceMessage &message : caller.trace().received())
        if (message.isResponse(200) && message.header(QStringLiteral("CSeq")).contains(QLatin1String("INVITE")))
            accepted = message;
    const QString sdp = accepted.body();
    const auto line = [&sdp](const QString &pattern) {
        return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(sdp).hasMatch();
    };
    QVERIFY2(line(QStringLiteral("^m=audio [1-9][0-9]* RTP/AVP 0 ")), qPrintable(sdp));
    QVERIFY2(line(QStringLiteral("^m=video 0 ")), qPrintable(sdp));
}

QTEST_GUILESS_MAIN(TestSipCallStates)
#include "tst_sipcallstates.moc"
