// Transfers and key tones of the engine against real far ends: sipp answering the main call (A) and
// the consultation call (B), kamailio as registrar. Blind transfer (REFER, then our leg ends with one
// BYE once the far end answered; a REFER that cannot be sent or is refused leaves the call as it was),
// attended transfer (consultation call, REFER with Replaces; once the far end reports it done both of
// our legs end; a refusal or a failure report leaves both calls; or cancelling the consultation), and
// where key tones go.

#include "enginefixture.h"
#include "kamailioserver.h"
#include "sipppeer.h"

#include <QtTest>

#include <linphone/core.h>

#include <memory>

namespace {
const QString kUser = QStringLiteral("1001");
const QString kPassword = QStringLiteral("pw1001");

QList<SipTraceMessage> receivedRequests(const SippPeer &peer, const QString &method)
{
    QList<SipTraceMessage> found;
    for (const SipTraceMessage &message : peer.trace().received()) {
        if (message.isRequest(method))
            found.append(message);
    }
    return found;
}

// The key of each INFO key tone a peer received, in order ("Signal=5" bodies).
QString infoKeys(const SippPeer &peer)
{
    QString keys;
    for (const SipTraceMessage &info : receivedRequests(peer, QStringLiteral("INFO"))) {
        const qsizetype at = info.body().indexOf(QLatin1String("Signal="));
        if (at >= 0)
            keys += info.body().mid(at + 7, 1);
    }
    return keys;
}
} // namespace

class TestSipCallTransfer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void blindTransfer_data();
    void blindTransfer();
    void refusedBlindTransferKeepsTheCall();
    void unsendableBlindTransferKeepsTheCall();
    void consultationNeedsAHeldCall();
    void attendedTransferCompletes();
    void failedAttendedTransferKeepsBothCalls_data();
    void failedAttendedTransferKeepsBothCalls();
    void cancellingTheConsultationKeepsTheCallerHeld();
    void keyTonesGoToTheActiveCall();

private:
    // Main call to peer A (a uas_answer sipp), answered.
    bool startMainCall();
    // Holds the main call and places the consultation call to B; waits until B answered.
    bool startConsultation();
    void engineTurn() { m_engine->phone()->runOnEngine([] {}); }
    // Far ends A (2001) and B (2002) running the scenario, replacing those of init(); `keys` and `vars`
    // go to A.
    bool startPeers(const QString &scenario, const QMap<QString, QString> &keys = {},
                    const QMap<QString, QString> &vars = {});
    // The transfer reports the engine sent after `from` events.
    QList<CallEvent::Transfer> transferReports(int from = 0) const
    {
        QList<CallEvent::Transfer> reports;
        for (int i = from; i < m_engine->events().size(); ++i) {
            if (m_engine->events().at(i).kind == CallEvent::Kind::Transfer)
                reports.append(m_engine->events().at(i).transfer);
        }
        return reports;
    }
    int slottedEvents() const
    {
        int count = 0;
        for (const CallEvent &event : m_engine->events())
            count += event.kind == CallEvent::Kind::Slotted;
        return count;
    }
    // Collects the engine's answers to blind-transfer requests (queued to this thread).
    void recordBlindTransferResults()
    {
        connect(m_engine->phone(), &SipPhone::signal_blindTransferResult, this,
                [this](bool sent) { m_blindResults.append(sent); });
    }

    KamailioServer m_server;
    std::unique_ptr<EngineFixture> m_engine;
    std::unique_ptr<SippPeer> m_a;
    std::unique_ptr<SippPeer> m_b;
    QList<bool> m_blindResults;
};

void TestSipCallTransfer::initTestCase()
{
    m_server.addUser(kUser, kPassword);
    QVERIFY2(m_server.start(), qPrintable(m_server.describe()));
}

void TestSipCallTransfer::init()
{
    m_engine = std::make_unique<EngineFixture>();
    m_engine->signIn(m_server, kUser, kPassword, QStringLiteral("user"));
    QVERIFY(m_engine->startEngine());
    QVERIFY(m_engine->waitForRegistration(LinphoneRegistrationOk));
    QVERIFY(startPeers(QStringLiteral("uas_answer.xml")));
}

bool TestSipCallTransfer::startPeers(const QString &scenario, const QMap<QString, QString> &keys,
                                     const QMap<QString, QString> &vars)
{
    m_a = std::make_unique<SippPeer>(scenario);
    m_a->setService(QStringLiteral("2001"));
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        m_a->setKey(it.key(), it.value());
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        m_a->setVar(it.key(), it.value());
    m_b = std::make_unique<SippPeer>(scenario);
    m_b->setService(QStringLiteral("2002"));
    return m_a->start() && m_b->start();
}

void TestSipCallTransfer::cleanup()
{
    m_engine.reset();
    m_a.reset();
    m_b.reset();
    m_blindResults.clear();
}

bool TestSipCallTransfer::startMainCall()
{
    SipPhone *phone = m_engine->phone();
    DestinationAddress address = phone->createAddress(m_a->uri()).result();
    address.headers.insert(QStringLiteral("callout_number"), QStringLiteral("0501234567"));
    phone->inviteAddressWithParams(address).waitForFinished();
    return m_engine->waitForEvent(LinphoneCallStateStreamsRunning) >= 0;
}

bool TestSipCallTransfer::startConsultation()
{
    SipPhone *phone = m_engine->phone();
    phone->requestHoldToggle();
    if (m_engine->waitForEvent(LinphoneCallStatePaused) < 0)
        return false;
    DestinationAddress address = phone->createAddress(m_b->uri()).result();
    address.headers.insert(QStringLiteral("callout_number"), QStringLiteral("0501234567"));
    phone->inviteAddressWithParams(address).waitForFinished();
    return m_engine->waitFor([&] { return phone->transferCallHoldState() == 0; });
}

void TestSipCallTransfer::blindTransfer_data()
{
    QTest::addColumn<bool>("holdFirst");
    QTest::addColumn<QString>("target"); // dialled text, empty: no target
    QTest::addColumn<QString>("referTo"); // expected in Refer-To, empty: no REFER

    QTest::newRow("held call to a colleague") << true << "3001" << "sip:3001@%d";
    QTest::newRow("talking call to a number") << false << "0312345678" << "sip:0312345678@%d";
    QTest::newRow("no target: nothing transferred") << true << "" << "";
}

void TestSipCallTransfer::blindTransfer()
{
    QFETCH(bool, holdFirst);
    QFETCH(QString, target);
    QFETCH(QString, referTo);

    QVERIFY(startMainCall());
    SipPhone *phone = m_engine->phone();
    if (holdFirst) {
        phone->requestHoldToggle();
        QVERIFY(m_engine->waitForEvent(LinphoneCallStatePaused) >= 0);
    }
    const int eventsBefore = m_engine->events().size();
    recordBlindTransferResults();
    phone->requestBlindTransfer(phone->createAddress(target).result());
    QVERIFY(m_engine->waitFor([&] { return !m_blindResults.isEmpty(); }));
    QCOMPARE(m_blindResults, QList<bool>{!referTo.isEmpty()});

    if (referTo.isEmpty()) {
        QCOMPARE(receivedRequests(*m_a, QStringLiteral("REFER")).size(), 0);
        QCOMPARE(phone->currentCallHoldState(), holdFirst ? 1 : 0);
        QVERIFY(!m_engine->logText().contains(QStringLiteral("ブランド転送")));
        phone->requestHangup(LinphoneReasonDeclined);
        QVERIFY2(m_a->waitForFinished(15000), qPrintable(m_a->describe()));
        return;
    }

    QVERIFY2(m_a->waitForFinished(15000), qPrintable(m_a->describe()));
    const QList<SipTraceMessage> refers = receivedRequests(*m_a, QStringLiteral("REFER"));
    QCOMPARE(refers.size(), 1);
    const QString referToHeader = refers.first().header(QStringLiteral("Refer-To"));
    QVERIFY2(referToHeader.contains(QString(referTo).replace(QLatin1String("%d"), m_server.address())),
             qPrintable(referToHeader));
    QVERIFY(!referToHeader.contains(QLatin1String("Replaces")));
    // One BYE, after the far end's 202 (the far end waits a moment for a second one).
    const QList<SipTraceMessage> byes = receivedRequests(*m_a, QStringLiteral("BYE"));
    QCOMPARE(byes.size(), 1);
    QVERIFY(m_engine->waitFor([&] { return !transferReports(eventsBefore).isEmpty(); }));
    QCOMPARE(transferReports(eventsBefore), QList<CallEvent::Transfer>{CallEvent::Transfer::Done});

    const int end = m_engine->waitForEvent(LinphoneCallStateEnd, 10000, eventsBefore);
    QVERIFY(end >= 0);
    QCOMPARE(m_engine->events().at(end).release, CallEvent::Release::CurrentCall);
    QVERIFY(m_engine->waitFor([&] { return phone->isIdle(); }));
}

void TestSipCallTransfer::refusedBlindTransferKeepsTheCall()
{
    QVERIFY(startPeers(QStringLiteral("uas_answer.xml"), {}, {{QStringLiteral("refer_refused"), QStringLiteral("1")}}));
    QVERIFY(startMainCall());
    SipPhone *phone = m_engine->phone();
    const int eventsBefore = m_engine->events().size();
    recordBlindTransferResults();
    phone->requestBlindTransfer(phone->createAddress(QStringLiteral("3001")).result());
    QVERIFY(m_engine->waitFor([&] { return !transferReports(eventsBefore).isEmpty(); }));
    QCOMPARE(m_blindResults, QList<bool>{true});
    QCOMPARE(transferReports(eventsBefore), QList<CallEvent::Transfer>{CallEvent::Transfer::Failed});

    // The caller was not handed over, so it is not hung up on: past the time a silent far end gets.
    QTest::qWait(4500);
    QVERIFY(m_a->isRunning());
    QCOMPARE(receivedRequests(*m_a, QStringLiteral("REFER")).size(), 1);
    QCOMPARE(receivedRequests(*m_a, QStringLiteral("BYE")).size(), 0);
    QVERIFY(!m_engine->logText().contains(QStringLiteral("ブランド転送 -> linphone_call_terminate")));
    QCOMPARE(phone->currentCallHoldState(), 0);

    phone->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(m_a->waitForFinished(15000), qPrintable(m_a->describe()));
    QCOMPARE(receivedRequests(*m_a, QStringLiteral("BYE")).size(), 1);
}

void TestSipCallTransfer::unsendableBlindTransferKeepsTheCall()
{
    // A far end slow to answer the hold: for a while the call is neither running nor held, and the
    // transfer cannot be made.
    m_a = std::make_unique<SippPeer>(QStringLiteral("uas_answer.xml"));
    m_a->setService(QStringLiteral("2001"));
    m_a->setVar(QStringLiteral("reinvite_answer_ms"), QStringLiteral("3000"));
    QVERIFY(m_a->start());
    QVERIFY(startMainCall());
    SipPhone *phone = m_engine->phone();
    recordBlindTransferResults();
    const int eventsBefore = m_engine->events().size();
    phone->requestHoldToggle();
    QVERIFY(m_engine->waitForEvent(LinphoneCallStatePausing, 10000, eventsBefore) >= 0);
    phone->requestBlindTransfer(phone->createAddress(QStringLiteral("3001")).result());
    QVERIFY(m_engine->waitFor([&] { return !m_blindResults.isEmpty(); }));
    QCOMPARE(m_blindResults, QList<bool>{false});
    QVERIFY2(m_engine->logText().contains(QStringLiteral(
                 "] [SipPhone] ブランド転送 skipped: the call is neither running nor held (call state LinphoneCallPausing)\n")),
             qPrintable(m_engine->logText().right(2000)));

    // Nothing was handed over, so the caller is not hung up on: the hold completes and the call stays.
    QVERIFY(m_engine->waitForEvent(LinphoneCallStatePaused, 10000, eventsBefore) >= 0);
    QVERIFY(!m_engine->logText().contains(QStringLiteral("ブランド転送 -> linphone_call_terminate")));
    QCOMPARE(phone->currentCallHoldState(), 1);
    QCOMPARE(receivedRequests(*m_a, QStringLiteral("REFER")).size(), 0);
    QCOMPARE(receivedRequests(*m_a, QStringLiteral("BYE")).size(), 0);

    phone->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(m_a->waitForFinished(15000), qPrintable(m_a->describe()));
    QCOMPARE(receivedRequests(*m_a, QStringLiteral("BYE")).size(), 1);
}

void TestSipCallTransfer::consultationNeedsAHeldCall()
{
    QVERIFY(startMainCall());
    SipPhone *phone = m_engine->phone();
    phone->inviteAddressWithParams(phone->createAddress(m_b->uri()).result()).waitForFinished();

    QTest::qWait(300);
    QCOMPARE(phone->snapshot().transfer.handle, quint64(0));
    QCOMPARE(phone->currentCallHoldState(), 0);
    QCOMPARE(receivedRequests(*m_b, QStringLiteral("INVITE")).size(), 0);
    QCOMPARE(slottedEvents(), 0);
    QVERIFY(m_engine->logText().contains(QStringLiteral("] [CallManager] transfer 2002\n")));

    phone->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(m_a->waitForFinished(15000), qPrintable(m_a->describe()));
}

void TestSipCallTransfer::attendedTransferCompletes()
{
    QVERIFY(startMainCall());
    SipPhone *phone = m_engine->phone();
    const quint64 mainHandle = phone->snapshot().current.handle;
    const QString mainUniqueId = phone->callInfo(mainHandle)->uniqueId;
    QVERIFY(startConsultation());

    // The consultation call: the held call's unique id, no outbound number, reported once in its slot.
    const SipTraceMessage invite = m_b->trace().firstReceivedRequest(QStringLiteral("INVITE"));
    QCOMPARE(invite.header(QStringLiteral("x-unique-id")).trimmed(), mainUniqueId);
    QVERIFY(invite.headers(QStringLiteral("AiPhoneNumber")).isEmpty());
    QVERIFY(receivedRequests(*m_a, QStringLiteral("INVITE")).first().header(QStringLiteral("AiPhoneNumber")).contains(
        QLatin1String("0501234567")));
    QCOMPARE(slottedEvents(), 1);
    const CallEvent slotted = *std::find_if(m_engine->events().cbegin(), m_engine->events().cend(),
                                            [](const CallEvent &event) { return event.kind == CallEvent::Kind::Slotted; });
    QCOMPARE(slotted.leg, CallEvent::Leg::Transfer);
    QCOMPARE(slotted.party.number, QStringLiteral("2002"));
    QCOMPARE(phone->currentCallHoldState(), 1);

    const int eventsBefore = m_engine->events().size();
    phone->requestAttendedTransfer();
    QVERIFY(m_engine->waitFor([&] { return !receivedRequests(*m_a, QStringLiteral("REFER")).isEmpty(); }));
    const QString referTo = receivedRequests(*m_a, QStringLiteral("REFER")).first().header(QStringLiteral("Refer-To"));
    QVERIFY2(referTo.contains(QLatin1String("2002@")) && referTo.contains(QLatin1String("Replaces")), qPrintable(referTo));
    // The consultation call's dialog is the one to replace.
    const QString consultationCallId = invite.header(QStringLiteral("Call-ID")).trimmed();
    QVERIFY2(QUrl::fromPercentEncoding(referTo.toUtf8()).contains(consultationCallId), qPrintable(referTo));

    // The far end reported the transfer done (NOTIFY 200): the core ends the caller's leg and the engine
    // the consultation leg (this target does not act on Replaces), each with one BYE, without a word
    // from the screens.
    QVERIFY2(m_a->waitForFinished(15000), qPrintable(m_a->describe()));
    QVERIFY2(m_b->waitForFinished(15000), qPrintable(m_b->describe()));
    QCOMPARE(receivedRequests(*m_a, QStringLiteral("BYE")).size(), 1);
    QCOMPARE(receivedRequests(*m_b, QStringLiteral("BYE")).size(), 1);
    QVERIFY(m_engine->waitFor([&] { return !transferReports(eventsBefore).isEmpty(); }));
    QCOMPARE(transferReports(eventsBefore), QList<CallEvent::Transfer>{CallEvent::Transfer::Done});
    QVERIFY(m_engine->waitFor([&] { return phone->isIdle(); }));
    // Exactly one of the two ends is the release of the last call.
    int released = 0;
    for (int i = eventsBefore; i < m_engine->events().size(); ++i)
        released += m_engine->events().at(i).release == CallEvent::Release::CurrentCall;
    QCOMPARE(released, 1);
}

void TestSipCallTransfer::failedAttendedTransferKeepsBothCalls_data()
{
    QTest::addColumn<QString>("referRefused"); // 1: the REFER is answered with 403
    QTest::addColumn<QString>("referResult");  // the NOTIFY's sipfrag status after a 202

    QTest::newRow("REFER refused") << "1" << "200 OK";
    QTest::newRow("NOTIFY reports a failure") << "0" << "503 Service Unavailable";
}

void TestSipCallTransfer::failedAttendedTransferKeepsBothCalls()
{
    QFETCH(QString, referRefused);
    QFETCH(QString, referResult);
    QVERIFY(startPeers(QStringLiteral("uas_answer.xml"),
                       {{QStringLiteral("refer_result"), referResult}},
                       {{QStringLiteral("refer_refused"), referRefused}}));
    QVERIFY(startMainCall());
    QVERIFY(startConsultation());
    SipPhone *phone = m_engine->phone();
    const int eventsBefore = m_engine->events().size();

    phone->requestAttendedTransfer();
    QVERIFY(m_engine->waitFor([&] { return !transferReports(eventsBefore).isEmpty(); }));
    QCOMPARE(transferReports(eventsBefore), QList<CallEvent::Transfer>{CallEvent::Transfer::Failed});
    // Nothing is ended: the caller stays held, the consultation call stays up.
    QTest::qWait(500);
    QVERIFY(m_a->isRunning() && m_b->isRunning());
    QCOMPARE(receivedRequests(*m_a, QStringLiteral("BYE")).size(), 0);
    QCOMPARE(receivedRequests(*m_b, QStringLiteral("BYE")).size(), 0);
    QCOMPARE(phone->currentCallHoldState(), 1);
    QCOMPARE(phone->transferCallHoldState(), 0);

    phone->requestHangup(LinphoneReasonDeclined); // the consultation call
    QVERIFY2(m_b->waitForFinished(15000), qPrintable(m_b->describe()));
    phone->requestHangup(LinphoneReasonDeclined); // the caller
    QVERIFY2(m_a->waitForFinished(15000), qPrintable(m_a->describe()));
}

void TestSipCallTransfer::cancellingTheConsultationKeepsTheCallerHeld()
{
    QVERIFY(startMainCall());
    QVERIFY(startConsultation());
    SipPhone *phone = m_engine->phone();
    const int eventsBefore = m_engine->events().size();

    phone->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(m_b->waitForFinished(15000), qPrintable(m_b->describe()));
    QCOMPARE(receivedRequests(*m_b, QStringLiteral("BYE")).size(), 1);
    const int end = m_engine->waitForEvent(LinphoneCallStateEnd, 10000, eventsBefore);
    QVERIFY(end >= 0);
    QCOMPARE(m_engine->events().at(end).release, CallEvent::Release::TransferCall);
    QVERIFY(m_engine->logText().contains(QStringLiteral("] [SipPhone] linphone_call_terminate transferCall\n")));

    // The caller stays held: no BYE, no resume, the current slot still holds the paused call.
    QTest::qWait(300);
    QCOMPARE(phone->currentCallHoldState(), 1);
    QCOMPARE(phone->snapshot().transfer.handle, quint64(0));
    QVERIFY(m_a->isRunning());
    QCOMPARE(receivedRequests(*m_a, QStringLiteral("BYE")).size(), 0);
    QCOMPARE(receivedRequests(*m_a, QStringLiteral("INVITE")).size(), 2); // the call and the hold

    phone->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(m_a->waitForFinished(15000), qPrintable(m_a->describe()));
}

void TestSipCallTransfer::keyTonesGoToTheActiveCall()
{
    // uas_answer.xml takes an INFO that comes right after the ACK for an unexpected message.
    QVERIFY(startPeers(QStringLiteral("uas_answer_keys.xml")));
    SipPhone *phone = m_engine->phone();
    // The core sends key tones as RFC 2833 events in the RTP stream by default, which sipp's trace
    // does not show; as SIP INFO the far ends' traces show each key.
    phone->runOnEngine([phone] {
        linphone_core_set_use_rfc2833_for_dtmf(phone->core(), FALSE);
        linphone_core_set_use_info_for_dtmf(phone->core(), TRUE);
    });
    const auto keysArrived = [&](const QString &a, const QString &b) {
        return m_engine->waitFor([&] { return infoKeys(*m_a) == a && infoKeys(*m_b) == b; }, 5000);
    };

    QVERIFY(startMainCall());
    phone->sendDtmf(QLatin1Char('1'));
    phone->sendDtmf(QLatin1Char('x')); // not a key: ignored
    QVERIFY2(keysArrived(QStringLiteral("1"), QString()), qPrintable(infoKeys(*m_a)));

    // During the consultation the consultation call gets the keys.
    QVERIFY(startConsultation());
    phone->sendDtmf(QLatin1Char('#'));
    QVERIFY2(keysArrived(QStringLiteral("1"), QStringLiteral("#")), qPrintable(infoKeys(*m_b)));

    // Both calls held: no key goes anywhere.
    phone->requestHoldToggle(); // holds the consultation call
    QVERIFY(m_engine->waitFor([&] { return phone->transferCallHoldState() == 1; }));
    phone->sendDtmf(QLatin1Char('7'));
    engineTurn();
    QTest::qWait(500);
    QCOMPARE(infoKeys(*m_a), QStringLiteral("1"));
    QCOMPARE(infoKeys(*m_b), QStringLiteral("#"));

    // Consultation resumed: keys go to it again.
    phone->requestHoldToggle();
    QVERIFY(m_engine->waitFor([&] { return phone->transferCallHoldState() == 0; }));
    phone->sendDtmf(QLatin1Char('*'));
    QVERIFY(keysArrived(QStringLiteral("1"), QStringLiteral("#*")));
}

QTEST_GUILESS_MAIN(TestSipCallTransfer)
#include "tst_sipcalltransfer.moc"
