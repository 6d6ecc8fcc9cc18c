// Call control of the engine against real far ends (kamailio as registrar and proxy, sipp answering
// or calling): destinations built with the account's rules, the PBX headers of a main call, hold and
// resume, hang-up or decline, the microphone switch.

#include "enginefixture.h"
#include "kamailioserver.h"
#include "sipppeer.h"

#include <QRegularExpression>
#include <QtTest>

#include <linphone/core.h>

#include <memory>

namespace {
const QString kUser = QStringLiteral("1001");
const QString kPassword = QStringLiteral("pw1001");
const QString kHoldSound = QStringLiteral("./share/sounds/hold.wav x -1");

int receivedRequests(const SippPeer &peer, const QString &method)
{
    int count = 0;
    for (const SipTraceMessage &message : peer.trace().received())
        count += message.isRequest(method);
    return count;
}

// The offered media direction of an INVITE body: sendonly, recvonly, inactive or sendrecv.
QString offeredDirection(const SipTraceMessage &invite)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("a=(sendonly|recvonly|inactive|sendrecv)")).match(invite.body());
    return match.hasMatch() ? match.captured(1) : QStringLiteral("sendrecv");
}
} // namespace

class TestSipCallControl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void createAddressUsesTheAccount_data();
    void createAddressUsesTheAccount();
    void mainCallCarriesPbxHeaders_data();
    void mainCallCarriesPbxHeaders();
    void holdAndResume();
    void holdToggleWhileRingingDoesNothing_data();
    void holdToggleWhileRingingDoesNothing();
    void hangupDeclinesOrEnds_data();
    void hangupDeclinesOrEnds();
    void microphoneToggles();

private:
    // A fresh engine; registered as 1001 at kamailio unless `sipAccountName` is empty (then it is
    // signed in without a SIP account and places calls directly).
    bool startEngine(const QString &sipAccountName = kUser);
    // Lets the engine serve what was posted before (requests are served before tasks in a turn).
    void engineTurn();
    // Places a main call to the answering peer and waits until it runs.
    bool callAndWaitForAnswer(SippPeer &peer);

    KamailioServer m_server;
    std::unique_ptr<EngineFixture> m_engine;
};

void TestSipCallControl::initTestCase()
{
    m_server.addUser(kUser, kPassword);
    QVERIFY2(m_server.start(), qPrintable(m_server.describe()));
}

void TestSipCallControl::cleanup()
{
    m_engine.reset();
}

bool TestSipCallControl::startEngine(const QString &sipAccountName)
{
    m_engine = std::make_unique<EngineFixture>();
    m_engine->signIn(m_server, sipAccountName, kPassword, QStringLiteral("user"));
    if (!m_engine->startEngine())
        return false;
    return sipAccountName.isEmpty() || m_engine->waitForRegistration(LinphoneRegistrationOk);
}

void TestSipCallControl::engineTurn()
{
    m_engine->phone()->runOnEngine([] {});
}

bool TestSipCallControl::callAndWaitForAnswer(SippPeer &peer)
{
    SipPhone *phone = m_engine->phone();
    phone->inviteAddressWithParams(phone->createAddress(peer.uri()).result()).waitForFinished();
    return m_engine->waitForEvent(LinphoneCallStateStreamsRunning) >= 0;
}

void TestSipCallControl::createAddressUsesTheAccount_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("uri"); // "%d" stands for the account's domain (kamailio's address)

    QTest::newRow("empty text") << true << "" << "";
    QTest::newRow("user name gets the account's domain") << true << "2001" << "sip:2001@%d";
    QTest::newRow("phone number normalised") << true << "03-1234-5678" << "sip:0312345678@%d";
    QTest::newRow("full SIP address kept") << true << "sip:abc@example.org" << "sip:abc@example.org";
    QTest::newRow("no account, full SIP address") << false << "sip:abc@example.org" << "sip:abc@example.org";
    QTest::newRow("no account, user name alone: no address") << false << "2001" << "";
}

void TestSipCallControl::createAddressUsesTheAccount()
{
    QFETCH(bool, registered);
    QFETCH(QString, text);
    QFETCH(QString, uri);

    QVERIFY(startEngine(registered ? kUser : QString()));
    const DestinationAddress address = m_engine->phone()->createAddress(text).result();
    QCOMPARE(address.uri, QString(uri).replace(QLatin1String("%d"), m_server.address()));
    QCOMPARE(address.isNull(), uri.isEmpty());
}

void TestSipCallControl::mainCallCarriesPbxHeaders_data()
{
    QTest::addColumn<QString>("sipAccount");   // empty: signed in without a SIP account name
    QTest::addColumn<QString>("service");      // the far end's user name
    QTest::addColumn<QString>("displayName");  // set on the destination
    QTest::addColumn<QString>("organization"); // address header, empty: not set
    QTest::addColumn<QString>("calloutNumber");// address header, empty: not set
    QTest::addColumn<QString>("uniquePrefix");
    QTest::addColumn<QString>("toDisplay");    // the display text on the INVITE's To
    QTest::addColumn<QString>("lastCaller");

    QTest::newRow("no account name, outbound number")
        << "" << "2001" << "山田 太郎" << "株式会社サンプル" << "0501234567" << "app" << "山田 太郎" << "2001";
    QTest::newRow("account 1001, no outbound number")
        << kUser << "2001" << "" << "" << "" << "1001" << "2001" << "2001";
    QTest::newRow("anonymous display name")
        << kUser << "2001" << "Anonymous" << "" << "0501234567" << "1001" << "非通知設定" << "2001";
    QTest::newRow("999 is not remembered")
        << kUser << "999" << "" << "" << "" << "1001" << "999" << "";
    QTest::newRow("internal number is not remembered")
        << kUser << "internal-7" << "" << "" << "" << "1001" << "internal-7" << "";
}

void TestSipCallControl::mainCallCarriesPbxHeaders()
{
    QFETCH(QString, sipAccount);
    QFETCH(QString, service);
    QFETCH(QString, displayName);
    QFETCH(QString, organization);
    QFETCH(QString, calloutNumber);
    QFETCH(QString, uniquePrefix);
    QFETCH(QString, toDisplay);
    QFETCH(QString, lastCaller);

    QVERIFY(startEngine(sipAccount));
    SippPeer peer(QStringLiteral("uas_answer.xml"));
    peer.setService(service);
    QVERIFY(peer.start());

    SipPhone *phone = m_engine->phone();
    DestinationAddress address = phone->createAddress(peer.uri()).result();
    QVERIFY(!address.isNull());
    address.displayName = displayName;
    if (!organization.isEmpty())
        address.headers.insert(QStringLiteral("organization"), organization);
    if (!calloutNumber.isEmpty())
        address.headers.insert(QStringLiteral("callout_number"), calloutNumber);
    phone->inviteAddressWithParams(address).waitForFinished();

    // The call is in the current slot when the operation returns.
    const EngineSnapshot::Data snapshot = phone->snapshot();
    QVERIFY(snapshot.current.handle != 0);
    QVERIFY(!phone->isIdle());
    QVERIFY(m_engine->waitForEvent(LinphoneCallStateStreamsRunning) >= 0);

    const SipTraceMessage invite = peer.trace().firstReceivedRequest(QStringLiteral("INVITE"));
    QVERIFY2(!invite.startLine.isEmpty(), qPrintable(peer.describe()));
    const QString uniqueId = invite.header(QStringLiteral("x-unique-id")).trimmed();
    QVERIFY2(QRegularExpression(QStringLiteral("^%1\\d{17}$").arg(uniquePrefix)).match(uniqueId).hasMatch(),
             qPrintable(uniqueId));
    QCOMPARE(invite.headers(QStringLiteral("AiPhoneNumber")).size(), calloutNumber.isEmpty() ? 0 : 1);
    QCOMPARE(invite.header(QStringLiteral("AiPhoneNumber")).trimmed(), calloutNumber);
    QCOMPARE(invite.header(QStringLiteral("callout_number")).trimmed(), calloutNumber);
    // Both address headers reach the far end (UTF-8 intact); the screens read them back from the
    // call's remote address.
    QCOMPARE(invite.header(QStringLiteral("organization")).trimmed(), organization);
    const QStringList remoteHeaders = phone->runOnEngine([phone] {
        const LinphoneAddress *remote = linphone_call_get_remote_address(phone->callSlots().current());
        return QStringList{QString::fromUtf8(linphone_address_get_header(remote, "organization")),
                           QString::fromUtf8(linphone_address_get_header(remote, "callout_number"))};
    });
    QCOMPARE(remoteHeaders, QStringList({organization, calloutNumber}));
    QVERIFY2(invite.header(QStringLiteral("To")).contains(toDisplay), qPrintable(invite.header(QStringLiteral("To"))));

    const std::optional<CallInfo> info = phone->callInfo(snapshot.current.handle);
    QVERIFY(info.has_value());
    QCOMPARE(info->uniqueId, uniqueId);
    QCOMPARE(info->number, service);
    QCOMPARE(phone->lastCallerNumber(), lastCaller);
    QVERIFY(m_engine->logText().contains(QStringLiteral("] [CallManager] Invite %1\n").arg(toDisplay)));
    QVERIFY(m_engine->logText().contains(QStringLiteral("] [SipPhone] inviteAddressWithParams\n")));

    phone->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(peer.waitForFinished(15000), qPrintable(peer.describe()));
    QCOMPARE(receivedRequests(peer, QStringLiteral("BYE")), 1);
}

void TestSipCallControl::holdAndResume()
{
    QVERIFY(startEngine());
    SippPeer peer(QStringLiteral("uas_answer.xml"));
    QVERIFY(peer.start());
    QVERIFY(callAndWaitForAnswer(peer));
    SipPhone *phone = m_engine->phone();
    QCOMPARE(phone->currentCallHoldState(), 0);

    phone->requestHoldToggle();
    const int paused = m_engine->waitForEvent(LinphoneCallStatePaused);
    QVERIFY(paused >= 0);
    QCOMPARE(phone->currentCallHoldState(), 1);
    QVERIFY(m_engine->waitFor([&] { return m_engine->sounds().played() == QStringList{kHoldSound}; }));

    phone->requestHoldToggle();
    QVERIFY(m_engine->waitForEvent(LinphoneCallStateStreamsRunning, 10000, paused) > paused);
    QCOMPARE(phone->currentCallHoldState(), 0);
    // The hold music stopped after it started.
    QVERIFY(m_engine->waitFor([&] { return m_engine->sounds().requests().last().isStop(); }));

    // The far end saw the hold offer and then the resume offer.
    QList<SipTraceMessage> invites;
    QVERIFY(m_engine->waitFor([&] {
        invites.clear();
        for (const SipTraceMessage &message : peer.trace().received()) {
            if (message.isRequest(QStringLiteral("INVITE")))
                invites.append(message);
        }
        return invites.size() == 3;
    }));
    QVERIFY2(QStringList({"sendonly", "inactive"}).contains(offeredDirection(invites.at(1))),
             qPrintable(invites.at(1).body()));
    QCOMPARE(offeredDirection(invites.at(2)), QStringLiteral("sendrecv"));

    phone->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(peer.waitForFinished(15000), qPrintable(peer.describe()));
}

void TestSipCallControl::holdToggleWhileRingingDoesNothing_data()
{
    QTest::addColumn<bool>("incoming");
    QTest::newRow("incoming call ringing") << true;
    QTest::newRow("outgoing call ringing at the far end") << false;
}

void TestSipCallControl::holdToggleWhileRingingDoesNothing()
{
    QFETCH(bool, incoming);

    QVERIFY(startEngine());
    std::unique_ptr<SippPeer> peer;
    SipPhone *phone = m_engine->phone();
    int ringingState = 0;
    if (incoming) {
        peer = std::make_unique<SippPeer>(QStringLiteral("uac_incoming_call.xml"));
        peer->setService(kUser);
        peer->setRemote(m_server.port());
        QVERIFY(peer->start());
        ringingState = LinphoneCallStateIncomingReceived;
    } else {
        peer = std::make_unique<SippPeer>(QStringLiteral("uas_ring_only.xml"));
        QVERIFY(peer->start());
        phone->inviteAddressWithParams(phone->createAddress(peer->uri()).result()).waitForFinished();
        ringingState = LinphoneCallStateOutgoingRinging;
    }
    QVERIFY2(m_engine->waitForEvent(ringingState) >= 0, qPrintable(peer->describe()));
    const int eventsBefore = m_engine->events().size();

    phone->requestHoldToggle();
    engineTurn();
    QTest::qWait(500); // a pause would have sent a re-INVITE by now

    QCOMPARE(phone->snapshot().current.state, ringingState);
    QCOMPARE(phone->currentCallHoldState(), -1);
    QCOMPARE(m_engine->events().size(), eventsBefore);
    QCOMPARE(receivedRequests(*peer, QStringLiteral("INVITE")), incoming ? 0 : 1);
    QCOMPARE(receivedRequests(*peer, QStringLiteral("UPDATE")), 0);

    phone->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(peer->waitForFinished(15000), qPrintable(peer->describe()));
}

void TestSipCallControl::hangupDeclinesOrEnds_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("ringing: declined with the posted reason")
        << false << "[SipPhone] linphone_call_decline currentCall";
    QTest::newRow("answered: terminated") << true << "[SipPhone] linphone_call_terminate currentCall";
}

void TestSipCallControl::hangupDeclinesOrEnds()
{
    QFETCH(bool, answered);
    QFETCH(QString, logLine);

    QVERIFY(startEngine());
    SippPeer caller(QStringLiteral("uac_incoming_call.xml"));
    caller.setService(kUser);
    caller.setRemote(m_server.port());
    QVERIFY(caller.start());
    QVERIFY2(m_engine->waitForEvent(LinphoneCallStateIncomingReceived) >= 0, qPrintable(caller.describe()));
    SipPhone *phone = m_engine->phone();
    if (answered) {
        phone->requestAccept();
        QVERIFY(m_engine->waitForEvent(LinphoneCallStateStreamsRunning) >= 0);
    }

    phone->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(caller.waitForFinished(15000), qPrintable(caller.describe()));
    const SipMessageTrace trace = caller.trace();
    QCOMPARE(trace.receivedStatusCodes().contains(603), !answered);
    QCOMPARE(receivedRequests(caller, QStringLiteral("BYE")), answered ? 1 : 0);
    const QString log = m_engine->logText();
    QVERIFY(log.contains(QStringLiteral("] [SipPhone]hangup\n")));
    QVERIFY2(log.contains(QStringLiteral("] ") + logLine + QLatin1Char('\n')), qPrintable(log));
    QVERIFY(m_engine->waitForEvent(LinphoneCallStateReleased) >= 0);
    QVERIFY(phone->isIdle());
}

void TestSipCallControl::microphoneToggles()
{
    QVERIFY(startEngine());
    SipPhone *phone = m_engine->phone();
    const auto coreMicEnabled = [phone] {
        return phone->runOnEngine([phone] { return bool(linphone_core_mic_enabled(phone->core())); });
    };
    QVERIFY(!phone->isMicMuted());
    QVERIFY(coreMicEnabled());

    phone->toggleMic().waitForFinished();
    QVERIFY(phone->isMicMuted());
    QVERIFY(!coreMicEnabled());

    phone->toggleMic().waitForFinished();
    QVERIFY(!phone->isMicMuted());
    QVERIFY(coreMicEnabled());
}

QTEST_GUILESS_MAIN(TestSipCallControl)
#include "tst_sipcallcontrol.moc"
