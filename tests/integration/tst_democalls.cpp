// The demo's calls, with the services exactly as scripts/run starts them (tools/demo/demo_services.py)
// and the demo user's engine in place of the program's window: the test number and the colleague's
// extension answer and send audio, call-me rings with the PBX's headers, a second call-me during the
// call is refused as busy, the stand-in's history lists those calls, and the call-me caller follows a
// blind transfer to the colleague, whose softphone answers.

#include "demoservices.h"
#include "enginefixture.h"

#include "sip/callerheader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

#include <linphone/core.h>

#include <memory>

namespace {
// The demo's first user (tools/standin/README.md), as the program signs in with it.
const QString kEmail = QStringLiteral("demo@vantuai.example");
const QString kPassword = QStringLiteral("password");
const QString kSipUser = QStringLiteral("demo_vantu_1001");
const QString kSipPassword = QStringLiteral("vantu-sip-1001-secret");
const QString kColleagueEmail = QStringLiteral("sato@vantuai.example");

// Enough packets that a far end which stopped after its first few would fail (20 ms each: 1.2 s).
constexpr int kAudioPackets = 60;
} // namespace

class TestDemoCalls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void demoNumbersAnswerWithAudio_data();
    void demoNumbersAnswerWithAudio();
    void callMeRingsWithTheCallerDetailsAndASecondIsBusy();
    void historyListsTheCalls();
    void callMeFollowsABlindTransferToTheColleague();

private:
    // Hangs up the current call and waits until the engine is idle.
    bool hangUp();
    // The JSON object that call-me printed as its headers line.
    static QJsonObject printedHeaders(PeerProcess &callMe);

    std::unique_ptr<DemoServices> m_services;
    std::unique_ptr<EngineFixture> m_engine;
    QJsonObject m_callMeHeaders; // of the answered call-me call, for the history check
};

void TestDemoCalls::initTestCase()
{
    m_services = std::make_unique<DemoServices>();
    QVERIFY2(m_services->start(), qPrintable(m_services->describe()));
    m_engine = std::make_unique<EngineFixture>();
    m_engine->signIn(QStringLiteral("127.0.0.1"), m_services->sipPort(), kSipUser, kSipPassword,
                     QStringLiteral("山田 太郎"));
    QVERIFY(m_engine->startEngine());
    QVERIFY(m_engine->waitForRegistration(LinphoneRegistrationOk));
}

void TestDemoCalls::cleanupTestCase()
{
    m_engine.reset();
    m_services.reset();
}

void TestDemoCalls::cleanup()
{
    if (m_engine && !m_engine->phone()->isIdle())
        hangUp();
}

bool TestDemoCalls::hangUp()
{
    m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    return m_engine->waitFor([this] { return m_engine->phone()->isIdle(); });
}

QJsonObject TestDemoCalls::printedHeaders(PeerProcess &callMe)
{
    const QRegularExpression line(QStringLiteral("call-me: headers (\\{.*\\})"));
    if (!callMe.waitForOutput(line, 10000))
        return QJsonObject();
    return QJsonDocument::fromJson(line.match(callMe.output()).captured(1).toUtf8()).object();
}

void TestDemoCalls::demoNumbersAnswerWithAudio_data()
{
    QTest::addColumn<QString>("numberKey"); // in services.json
    QTest::newRow("test number (tone)") << "test_number";
    QTest::newRow("colleague 佐藤 花子's extension (baresip)") << "colleague_extension";
}

void TestDemoCalls::demoNumbersAnswerWithAudio()
{
    QFETCH(QString, numberKey);
    const QString number = m_services->info().value(numberKey).toString();
    QVERIFY(!number.isEmpty());

    SipPhone *phone = m_engine->phone();
    const int from = int(m_engine->events().size());
    DestinationAddress address = phone->createAddress(number).result();
    QVERIFY(!address.isNull());
    phone->inviteAddressWithParams(address).waitForFinished();
    QVERIFY2(m_engine->waitForEvent(LinphoneCallStateStreamsRunning, 15000, from) >= 0,
             qPrintable(m_services->describe()));
    QVERIFY2(m_engine->waitFor([this] { return m_engine->rtpPacketsReceived() >= kAudioPackets; }, 10000),
             qPrintable(QStringLiteral("%1 RTP packets").arg(m_engine->rtpPacketsReceived())));
    QVERIFY(hangUp());
}

void TestDemoCalls::callMeRingsWithTheCallerDetailsAndASecondIsBusy()
{
    SipPhone *phone = m_engine->phone();
    const int from = int(m_engine->events().size());
    std::unique_ptr<PeerProcess> first = m_services->startCallMe();
    QVERIFY(first);
    const int ringing = m_engine->waitForEvent(LinphoneCallStateIncomingReceived, 15000, from);
    QVERIFY2(ringing >= 0, qPrintable(first->describe()));
    const QJsonObject sent = printedHeaders(*first);
    const QJsonObject caller = sent.value(QStringLiteral("caller")).toObject();
    QVERIFY(!caller.value(QStringLiteral("name")).toString().isEmpty());

    // What the engine read from the INVITE, against what call-me says it sent.
    const auto [received, uniqueId] = phone->runOnEngine([phone] {
        LinphoneCall *call = linphone_core_get_current_call(phone->core());
        const LinphoneCallParams *params = call ? linphone_call_get_remote_params(call) : nullptr;
        if (!params)
            return std::pair{CallerHeader{}, QString()};
        return std::pair{parseCallerHeader(params),
                         QString::fromUtf8(linphone_call_params_get_custom_header(params, "x-unique-id"))};
    });
    QCOMPARE(received.name, caller.value(QStringLiteral("name")).toString());
    QCOMPARE(received.organization, caller.value(QStringLiteral("organization")).toString());
    QCOMPARE(received.number, caller.value(QStringLiteral("number")).toString());
    QCOMPARE(received.aiPhoneNumber, caller.value(QStringLiteral("aiPhoneNumber")).toString());
    QCOMPARE(received.scenarioName, caller.value(QStringLiteral("scenarioName")).toString());
    const std::optional<CallInfo> info
        = phone->callInfo(m_engine->events().at(ringing).call);
    QVERIFY(info);
    QCOMPARE(uniqueId, sent.value(QStringLiteral("x-unique-id")).toString());
    QCOMPARE(info->callIdentifier, sent.value(QStringLiteral("BB-Callid")).toString());

    phone->requestAccept();
    QVERIFY(m_engine->waitForEvent(LinphoneCallStateStreamsRunning, 10000, ringing) >= 0);
    QVERIFY(m_engine->waitFor([this] { return m_engine->rtpPacketsReceived() > 0; }));

    // A second PBX call while the user talks: refused as busy, the first call stays.
    std::unique_ptr<PeerProcess> second = m_services->startCallMe();
    QVERIFY(second);
    QVERIFY(second->waitForFinished(20000));
    QVERIFY2(second->output().contains(QLatin1String("refused: 486")), qPrintable(second->describe()));
    QCOMPARE(second->exitCode(), 1);
    QCOMPARE(phone->currentCallHoldState(), 0);

    QVERIFY(hangUp());
    QVERIFY(first->waitForFinished(10000));
    QVERIFY2(first->output().contains(QLatin1String("answered (200")), qPrintable(first->describe()));
    QCOMPARE(first->exitCode(), 0);
    m_callMeHeaders = sent;
}

void TestDemoCalls::historyListsTheCalls()
{
    if (m_callMeHeaders.isEmpty())
        QSKIP("needs the calls of the tests before");
    const QJsonObject info = m_services->info();
    const QString callerName = m_callMeHeaders.value(QStringLiteral("caller")).toObject().value(QStringLiteral("name")).toString();
    // Newest first: the busy refusal, the answered PBX call, then the two calls the user placed.
    struct Expected {
        bool answered;
        bool dialout;
        QString lastAction;
    };
    const QList<Expected> expected{{false, false, QStringLiteral("話中")},
                                   {true, false, QStringLiteral("応答")},
                                   {true, true, QStringLiteral("発信")},
                                   {true, true, QStringLiteral("発信")}};
    QJsonArray items;
    // The stand-in reads kamailio's accounting log a few times a second.
    QVERIFY(m_engine->waitFor(
        [&] {
            items = m_services->historyItems(kEmail, kPassword);
            return items.size() >= expected.size()
                && items.at(expected.size() - 1).toObject().value(QStringLiteral("dialout")).toBool();
        },
        10000));
    for (int i = 0; i < expected.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        QCOMPARE(item.value(QStringLiteral("answered")).toBool(), expected.at(i).answered);
        QCOMPARE(item.value(QStringLiteral("dialout")).toBool(), expected.at(i).dialout);
        QCOMPARE(item.value(QStringLiteral("lastAction")).toString(), expected.at(i).lastAction);
    }
    QCOMPARE(items.at(0).toObject().value(QStringLiteral("main")).toString(), callerName);
    QCOMPARE(items.at(1).toObject().value(QStringLiteral("main")).toString(), callerName);
    // The colleague's entry names her as the directory does (family and given name); the test
    // number's entry shows the number under its name.
    QCOMPARE(items.at(2).toObject().value(QStringLiteral("main")).toString(),
             info.value(QStringLiteral("colleague_name")).toString().remove(QLatin1Char(' ')));
    QCOMPARE(items.at(3).toObject().value(QStringLiteral("secondary")).toString(),
             info.value(QStringLiteral("test_number")).toString());
    // The detail page of a recorded call shows that call.
    const QByteArray detail = m_services->signedInGet(
        kEmail, kPassword, "/api/mobile/callHistory/" + QByteArray::number(items.at(1).toObject().value(QStringLiteral("id")).toInt()));
    QVERIFY2(QString::fromUtf8(detail).contains(callerName), detail.constData());
}

void TestDemoCalls::callMeFollowsABlindTransferToTheColleague()
{
    SipPhone *phone = m_engine->phone();
    const QString colleague = m_services->info().value(QStringLiteral("colleague_extension")).toString();
    // The newest entry of her history before the call (the first page holds the newest entries).
    const int newestBefore = m_services->historyItems(kColleagueEmail, kPassword).first().toObject().value(QStringLiteral("id")).toInt();
    const int from = int(m_engine->events().size());
    std::unique_ptr<PeerProcess> callMe = m_services->startCallMe();
    QVERIFY(callMe);
    const int ringing = m_engine->waitForEvent(LinphoneCallStateIncomingReceived, 15000, from);
    QVERIFY2(ringing >= 0, qPrintable(callMe->describe()));
    const QString callerName
        = printedHeaders(*callMe).value(QStringLiteral("caller")).toObject().value(QStringLiteral("name")).toString();
    phone->requestAccept();
    QVERIFY(m_engine->waitForEvent(LinphoneCallStateStreamsRunning, 10000, ringing) >= 0);

    phone->requestBlindTransfer(phone->createAddress(colleague).result());
    // Our part ends with the REFER; the caller then calls the colleague, whose softphone answers.
    QVERIFY(m_engine->waitFor([phone] { return phone->isIdle(); }));
    QVERIFY2(callMe->waitForOutput(QRegularExpression(QStringLiteral("transferred to ") + colleague), 10000),
             qPrintable(callMe->describe()));
    QJsonArray items;
    QVERIFY(m_engine->waitFor(
        [&] {
            items = m_services->historyItems(kColleagueEmail, kPassword);
            return !items.isEmpty() && items.first().toObject().value(QStringLiteral("id")).toInt() != newestBefore;
        },
        15000));
    const QJsonObject answered = items.first().toObject();
    QCOMPARE(answered.value(QStringLiteral("main")).toString(), callerName);
    QCOMPARE(answered.value(QStringLiteral("lastAction")).toString(), QStringLiteral("応答"));
    QCOMPARE(answered.value(QStringLiteral("dialout")).toBool(), false);
}

QTEST_GUILESS_MAIN(TestDemoCalls)
#include "tst_democalls.moc"
