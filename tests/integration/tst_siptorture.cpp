// Hostile SIP messages against the running engine, sent as raw datagrams to its SIP port as any host
// that reaches it can: the messages of RFC 4475 (tests/integration/sip-torture/, valid and invalid)
// and our own (oversized headers, a caller header that is not JSON or has members of the wrong type,
// 10 000-character names, invalid UTF-8, markup in names). After each one the engine still answers;
// an INVITE it takes rings and is declined; the call screen's labels (CallLabels, shownPartyText of
// the call's party) carry the name as plain text; the core log (debug mode) and the program log say
// what was refused or left out. At the end the engine is still registered and the next normal call
// through the proxy gets 180 with the PBX's caller details. Resident memory before and after is
// printed.

#include "enginefixture.h"
#include "figures.h"
#include "kamailioserver.h"
#include "rawsippeer.h"
#include "residentmemory.h"
#include "sipppeer.h"

#include "sip/callparty.h"
#include "sip/partytext.h"
#include "storage/settingkeys.h"
#include "storage/settingsstore.h"
#include "views/calls/calllabels.h"

#include <QSemaphore>
#include <QtTest>

#include <linphone/core.h>

#include <memory>

namespace {
const QString kUser = QStringLiteral("1001");
const QString kPassword = QStringLiteral("pw1001");
const QString kTortureDir = QStringLiteral(VANTUAI_SOURCE_DIR "/tests/integration/sip-torture/");
// The RFC's broken INVITEs (and dblreq, whose INVITE trails a REGISTER in one datagram), by file name,
// which their Call-IDs start with: none may make the phone ring.
const QStringList kBrokenInvites{"badinv01", "clerr", "ncl", "quotbal", "ltgtruri", "lwsruri", "lwsstart", "escruri",
                                 "insuf", "mismatch02", "dblreq"};

// A message file in the RFC's notation (see sip-torture/README) as the bytes that go on the wire.
QByteArray loadTortureMessage(const QString &name)
{
    QFile file(kTortureDir + name + QStringLiteral(".sip"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    while (!lines.isEmpty() && lines.first().startsWith('#'))
        lines.removeFirst();
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the file's own last line end
    QByteArray text = lines.join("\r\n") + "\r\n";

    static const QRegularExpression repeat(QStringLiteral("<repeat count=(\\d+)>(.*?)</repeat>"));
    static const QRegularExpression hex(QStringLiteral("<hex>([0-9A-Fa-f]*)</hex>"));
    QString latin = QString::fromLatin1(text);
    for (QRegularExpressionMatch m = repeat.match(latin); m.hasMatch(); m = repeat.match(latin))
        latin.replace(m.capturedStart(), m.capturedLength(), m.captured(2).repeated(m.captured(1).toInt()));
    for (QRegularExpressionMatch m = hex.match(latin); m.hasMatch(); m = hex.match(latin))
        latin.replace(m.capturedStart(), m.capturedLength(),
                      QString::fromLatin1(QByteArray::fromHex(m.captured(1).toLatin1())));
    return latin.toLatin1();
}

// The Call-ID of a message ("Call-ID" or its compact form "i"); empty when it has none.
QByteArray callIdOf(const QByteArray &message)
{
    static const QRegularExpression header(QStringLiteral("^(?:call-id|i)[ \\t]*:[ \\t]*(\\S+)"),
                                           QRegularExpression::MultilineOption
                                               | QRegularExpression::CaseInsensitiveOption);
    return header.match(QString::fromLatin1(message)).captured(1).toLatin1();
}

// What the core log says about the message with this Call-ID: the stack's parse failures and the
// status lines of the responses the engine sent for it, each once, in order.
QStringList coreLogVerdicts(const QString &coreLog, const QString &callId)
{
    QStringList verdicts;
    if (callId.isEmpty())
        return verdicts;
    // Each log entry starts with a time stamp at the start of a line.
    static const QRegularExpression entryStart(QStringLiteral("\\n(?=\\d{4}-\\d\\d-\\d\\d )"));
    const QStringList entries = coreLog.split(entryStart);
    static const QRegularExpression parseError(QStringLiteral("Could not parse \\[([^\\r\\n]{0,50})"));
    static const QRegularExpression sent(QStringLiteral("message sent to [^\\n]*\\n(SIP/2\\.0 \\d\\d\\d[^\\r\\n]*)"));
    static const QRegularExpression mandatory(QStringLiteral("missing mandatory header[^\\r\\n]*"));
    for (const QString &entry : entries) {
        if (!entry.contains(callId))
            continue;
        QString verdict;
        if (const QRegularExpressionMatch m = parseError.match(entry); m.hasMatch())
            verdict = QStringLiteral("could not parse [%1...]").arg(m.captured(1));
        else if (const QRegularExpressionMatch m = sent.match(entry); m.hasMatch())
            verdict = QStringLiteral("sent %1").arg(m.captured(1));
        else if (const QRegularExpressionMatch m = mandatory.match(entry); m.hasMatch())
            verdict = m.captured(0);
        if (!verdict.isEmpty() && !verdicts.contains(verdict))
            verdicts << verdict;
    }
    return verdicts;
}
} // namespace

class TestSipTorture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void rfc4475Messages_data();
    void rfc4475Messages();
    void ownMessages_data();
    void ownMessages();
    void otherRequests_data();
    void otherRequests();
    void unanswerableInviteAgain();
    void brokenDatagrams_data();
    void brokenDatagrams();
    void requestToEndedDialog_data();
    void requestToEndedDialog();
    void callerOfAnotherScheme_data();
    void callerOfAnotherScheme();
    void mergedInvite();
    void longLinesOfJunk();
    void burstOfLargeDatagrams();
    // Last: after all the messages above.
    void engineStillServesAfterTheAttack();

private:
    // Sends the datagram from `from`, waits until the engine answered a probe after it, and declines
    // the call it may have started. True when a call rang (its party in *party). Each message comes
    // from a socket of its own, so that what one leaves behind in the stack (its reader once kept a
    // datagram's unfinished message open for that sender) is not blamed on the next.
    bool attack(RawSipPeer &from, const QByteArray &datagram, std::optional<CallParty> *party);
    // The core log's verdicts on the message, for the summary.
    void note(const QString &what, const QByteArray &message, const QString &outcome);
    QString coreLog() const;

    KamailioServer m_server;
    std::unique_ptr<EngineFixture> m_engine;
    std::unique_ptr<RawSipPeer> m_prober; // probes only
    // Declines a call that rang after its message's probe came back (the stack looked up a host of
    // the message first, which fails only after the resolver's time-out); its Call-ID is recorded.
    void declineLateCall();
    // Records the Call-ID of the call whose IncomingReceived event is at this index (none for -1).
    void recordRingingCall(int eventIndex);

    QStringList m_rangCallIds; // Call-IDs of the calls that rang
    double m_residentBefore = 0;
    double m_trimmedBefore = 0;
    int m_sent = 0;
    int m_rang = 0;
    QStringList m_summary;
};

void TestSipTorture::initTestCase()
{
    m_server.addUser(kUser, kPassword);
    QVERIFY2(m_server.start(), qPrintable(m_server.describe()));
    m_engine = std::make_unique<EngineFixture>();
    m_engine->signIn(m_server, kUser, kPassword, QStringLiteral("user"));
    // Debug mode: the core writes core.log, where the stack says what it refused.
    m_engine->settings().save_others({{SettingKeys::debugModel, QStringLiteral("1")}});
    QVERIFY(m_engine->startEngine());
    QVERIFY(m_engine->waitForRegistration(LinphoneRegistrationOk));
    // The messages name hosts of example.com: their look-ups go to loopback, where no server answers,
    // never to the machine's resolver.
    m_engine->phone()->runOnEngine([this] {
        bctbx_list_t *servers = bctbx_list_append(nullptr, const_cast<char *>("127.0.0.1"));
        linphone_core_set_dns_servers(m_engine->phone()->core(), servers);
        bctbx_list_free(servers);
    });
    m_prober = std::make_unique<RawSipPeer>();
    QCOMPARE(m_prober->probe(m_engine->phone()->snapshot().sipPort), 200);
    m_residentBefore = residentMiB();
    m_trimmedBefore = residentAfterTrimMiB();
}

void TestSipTorture::cleanupTestCase()
{
    m_prober.reset();
    if (m_engine) {
        // The logs stay in the build directory for reading after the run.
        const QString keep = QStringLiteral(VANTUAI_BINARY_DIR "/torture/");
        QDir().mkpath(keep);
        for (const QString &name : {QStringLiteral("core.log"), QStringLiteral("logger")}) {
            QFile::remove(keep + name);
            QFile::copy(m_engine->dataDir() + QStringLiteral("/logs/") + name, keep + name);
        }
    }
    m_engine.reset();
}

QString TestSipTorture::coreLog() const
{
    QFile file(m_engine->dataDir() + QStringLiteral("/logs/core.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestSipTorture::note(const QString &what, const QByteArray &message, const QString &outcome)
{
    const QStringList verdicts = coreLogVerdicts(coreLog(), QString::fromLatin1(callIdOf(message)));
    m_summary << QStringLiteral("%1 (%2 bytes): %3; core log: %4")
                     .arg(what)
                     .arg(message.size())
                     .arg(outcome, verdicts.isEmpty() ? QStringLiteral("nothing") : verdicts.join(QStringLiteral(", ")));
    qInfo("%s", qPrintable(m_summary.last()));
}

bool TestSipTorture::attack(RawSipPeer &from, const QByteArray &datagram, std::optional<CallParty> *party)
{
    const quint16 port = m_engine->phone()->snapshot().sipPort;
    const int eventsBefore = int(m_engine->events().size());
    ++m_sent;
    if (!from.send(datagram, port))
        return false;
    // The probe's answer means the engine has handled the message (one socket, read in order); a
    // call it started rings by then.
    const int probe = m_prober->probe(port);
    if (probe != 200) {
        QTest::qFail(qPrintable(QStringLiteral("the engine answered the probe after the message with %1").arg(probe)),
                     __FILE__, __LINE__);
        return false;
    }
    // The engine published a ringing call before it answered the probe; its event is queued to us.
    QCoreApplication::processEvents();
    const bool ringing = !m_engine->phone()->isIdle();
    if (!ringing && m_engine->waitForEvent(LinphoneCallStateIncomingReceived, 0, eventsBefore) < 0)
        return false;
    ++m_rang;
    if (!ringing)
        return true; // rang and ended by the engine itself: nothing to decline
    const int ringingEvent = m_engine->waitForEvent(LinphoneCallStateIncomingReceived, 10000, eventsBefore);
    recordRingingCall(ringingEvent);
    // The party as the screens get it: with the ringing event.
    if (party && ringingEvent >= 0)
        *party = m_engine->events().at(ringingEvent).party;
    m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    m_engine->waitFor([this] { return m_engine->phone()->isIdle(); });
    return true;
}

void TestSipTorture::recordRingingCall(int eventIndex)
{
    if (eventIndex < 0)
        return;
    const std::optional<CallInfo> info =
        m_engine->phone()->callInfo(m_engine->events().at(eventIndex).call);
    if (info)
        m_rangCallIds << info->callIdentifier;
}

void TestSipTorture::declineLateCall()
{
    if (m_engine->phone()->isIdle())
        return;
    int last = -1;
    for (int i = 0; i < m_engine->events().size(); ++i)
        if (m_engine->events().at(i).state == LinphoneCallStateIncomingReceived)
            last = i;
    recordRingingCall(last);
    ++m_rang;
    m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    m_engine->waitFor([this] { return m_engine->phone()->isIdle(); });
}

void TestSipTorture::rfc4475Messages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("mustNotRing");

    // The RFC's INVITEs that are broken (and the INVITE that trails dblreq's REGISTER in one datagram)
    // never make the phone ring. Whether a valid one rings is the stack's affair (some name hosts that
    // it looks up first); if it does, it is declined.
    const QDir dir(kTortureDir);
    const QStringList files = dir.entryList({QStringLiteral("*.sip")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString name = file.chopped(4);
        QTest::newRow(qPrintable(name)) << name << kBrokenInvites.contains(name);
    }
}

void TestSipTorture::rfc4475Messages()
{
    QFETCH(QString, file);
    QFETCH(bool, mustNotRing);

    const QByteArray message = loadTortureMessage(file);
    QVERIFY(!message.isEmpty());
    QVERIFY2(message.size() < 65507, "does not fit a UDP datagram");
    declineLateCall();
    RawSipPeer attacker;
    std::optional<CallParty> party;
    const bool rang = attack(attacker, message, &party);
    QVERIFY2(m_engine->phone()->phoneRunAble() == 1, "engine stopped");
    QVERIFY(m_engine->phone()->isIdle());
    note(file, message, rang ? QStringLiteral("rang, declined") : QStringLiteral("no call"));
    if (mustNotRing)
        QVERIFY(!rang);
    if (rang) {
        QVERIFY(party.has_value());
        // Whatever the far end sent, the screen shows a name (the labels are plain text in the document).
        const CallLabels labels = CallLabels::of(party->number, party->name, party->organization);
        QVERIFY(!labels.main.isEmpty());
    }
}

void TestSipTorture::ownMessages_data()
{
    QTest::addColumn<QByteArray>("fromDisplay");
    QTest::addColumn<QList<QByteArray>>("headers");
    QTest::addColumn<QString>("name");         // the call's party name
    QTest::addColumn<QString>("mainLabel");    // what the call screen's first line gets
    QTest::addColumn<QString>("organization");
    QTest::addColumn<QStringList>("logLines"); // program log lines the call leaves (prefixes)

    const QByteArray sato = "\"佐藤 花子\" ";
    const QString pbxName = QStringLiteral("山田 太郎");
    const QByteArray pbxCaller = u8R"(caller: {"name":"山田 太郎","organization":"株式会社サンプル商事","number":"0312345678"})";
    const QString cut = QChar(0x2026);
    const QString jsonError = QStringLiteral("[OnCallView::viewWillAppear] JSON parsing error: ");
    const QString markup = QStringLiteral("<img src=http://127.0.0.1:9/x.png><b>太郎</b>");
    const QString longAscii = QString(10000, QLatin1Char('x'));
    const QString longKanji = QString(10000, QChar(0x5C71));

    QTest::newRow("header of 60 000 bytes") << sato << QList<QByteArray>{pbxCaller, "X-Padding: " + QByteArray(60000, 'p')}
                                            << pbxName << pbxName << "株式会社サンプル商事" << QStringList();
    QTest::newRow("caller header not JSON") << sato << QList<QByteArray>{"caller: <b>not json</b>"}
                                            << "佐藤 花子" << "佐藤 花子" << "" << QStringList{jsonError};
    QTest::newRow("caller header JSON of wrong types")
        << sato << QList<QByteArray>{R"(caller: {"name":123,"organization":["x"],"number":{"a":1},"scenarioName":null})"}
        << "不明" << "不明" << ""
        << QStringList{"[SipPhone] caller header member name is no text, ignored",
                       "[SipPhone] caller header member organization is no text, ignored",
                       "[SipPhone] caller header member number is no text, ignored",
                       "[SipPhone] caller header member scenarioName is no text, ignored"};
    QTest::newRow("caller header a JSON array") << sato << QList<QByteArray>{"caller: [\"山田\"]"} << "不明" << "不明" << ""
                                                << QStringList{"[SipPhone] caller header is no JSON object, ignored"};
    QTest::newRow("display name of 10 000 characters")
        << ('"' + longAscii.toLatin1() + "\" ") << QList<QByteArray>{} << longAscii << longAscii.left(63) + cut << ""
        << QStringList();
    QTest::newRow("caller name of 10 000 kanji")
        << sato << QList<QByteArray>{"caller: {\"name\":\"" + longKanji.toUtf8() + "\"}"} << longKanji
        << longKanji.left(63) + cut << "" << QStringList();
    QTest::newRow("invalid UTF-8 in the display name")
        << QByteArray("\"\xff\xfe\xc3 Caller\" ") << QList<QByteArray>{} << QString::fromUtf8("\xff\xfe\xc3 Caller")
        << QString::fromUtf8("\xff\xfe\xc3 Caller") << "" << QStringList();
    QTest::newRow("invalid UTF-8 in the caller header")
        << sato << QList<QByteArray>{"caller: {\"name\":\"\xff\xfe\xc3\"}"} << "佐藤 花子" << "佐藤 花子" << ""
        << QStringList{jsonError};
    QTest::newRow("markup in the display name") << ('"' + markup.toUtf8() + "\" ") << QList<QByteArray>{} << markup
                                                << markup << "" << QStringList();
    QTest::newRow("markup in the caller header")
        << sato
        << QList<QByteArray>{"caller: {\"name\":\"" + markup.toUtf8()
                             + "\",\"organization\":\"<a href='http://127.0.0.1:9/'>link</a>\"}"}
        << markup << markup << "<a href='http://127.0.0.1:9/'>link</a>" << QStringList();
}

void TestSipTorture::ownMessages()
{
    QFETCH(QByteArray, fromDisplay);
    QFETCH(QList<QByteArray>, headers);
    QFETCH(QString, name);
    QFETCH(QString, mainLabel);
    QFETCH(QString, organization);
    QFETCH(QStringList, logLines);

    declineLateCall();
    const QByteArray callId = "own-" + QByteArray::number(m_sent) + "@127.0.0.1";
    RawSipPeer attacker;
    const QByteArray invite = attacker.invite(callId, m_engine->phone()->snapshot().sipPort, kUser.toLatin1(),
                                              fromDisplay, headers);
    QVERIFY(invite.size() < 65507);
    const qsizetype programLogFrom = m_engine->logText().size();
    std::optional<CallParty> party;
    QVERIFY2(attack(attacker, invite, &party), "the INVITE did not ring");
    QVERIFY(party.has_value());
    QCOMPARE(party->name, name);
    QCOMPARE(party->organization, organization);
    // What the in-call page's header lines get (OnCallView::showCallParty): the labels, cut.
    const CallLabels labels = CallLabels::of(party->number, party->name, party->organization);
    QCOMPARE(PartyText::shownPartyText(labels.main), mainLabel);
    if (!organization.isEmpty())
        QCOMPARE(PartyText::shownPartyText(labels.sub1), organization);

    const QString programLog = m_engine->logText().mid(programLogFrom);
    QStringList said;
    for (const QString &line : std::as_const(logLines)) {
        QVERIFY2(programLog.contains(line), qPrintable(line));
        said << programLog.mid(programLog.indexOf(line)).section(QLatin1Char('\n'), 0, 0);
    }
    note(QString::fromLatin1(QTest::currentDataTag()), invite,
         QStringLiteral("rang, declined; program log: %1")
             .arg(said.isEmpty() ? QStringLiteral("nothing") : said.join(QStringLiteral(" | "))));
}

// Requests of other methods from any host, outside any dialog: each gets a final answer, none rings,
// and a MESSAGE never reaches the core's chat code, which the phone has switched off (an incoming
// MESSAGE once crashed the engine in the core's chat storage).
void TestSipTorture::otherRequests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QList<QByteArray>>("headers");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");

    const QByteArray composing = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><isComposing "
                                 "xmlns=\"urn:ietf:params:xml:ns:im-iscomposing\"><state>active</state></isComposing>";
    const QByteArray imdn = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><imdn xmlns=\"urn:ietf:params:xml:ns:imdn\">"
                            "<message-id>x</message-id><datetime>2024-04-01T12:00:00Z</datetime>"
                            "<delivery-notification><status><delivered/></status></delivery-notification></imdn>";
    QTest::newRow("MESSAGE text") << QByteArray("MESSAGE") << QList<QByteArray>{} << QByteArray("text/plain")
                                  << QByteArray("<img src=http://127.0.0.1:9/x.png> こんにちは");
    QTest::newRow("MESSAGE is-composing") << QByteArray("MESSAGE") << QList<QByteArray>{}
                                          << QByteArray("application/im-iscomposing+xml") << composing;
    QTest::newRow("MESSAGE delivery notice") << QByteArray("MESSAGE") << QList<QByteArray>{}
                                             << QByteArray("message/imdn+xml") << imdn;
    QTest::newRow("MESSAGE invalid UTF-8") << QByteArray("MESSAGE") << QList<QByteArray>{} << QByteArray("text/plain")
                                           << QByteArray("\xff\xfe\xc3");
    QTest::newRow("SUBSCRIBE presence") << QByteArray("SUBSCRIBE")
                                        << QList<QByteArray>{"Event: presence", "Expires: 3600"} << QByteArray()
                                        << QByteArray();
    QTest::newRow("SUBSCRIBE conference") << QByteArray("SUBSCRIBE")
                                          << QList<QByteArray>{"Event: conference", "Expires: 3600"} << QByteArray()
                                          << QByteArray();
    QTest::newRow("NOTIFY refer") << QByteArray("NOTIFY")
                                  << QList<QByteArray>{"Event: refer", "Subscription-State: active;expires=60"}
                                  << QByteArray("message/sipfrag") << QByteArray("SIP/2.0 200 OK");
    QTest::newRow("REFER") << QByteArray("REFER") << QList<QByteArray>{"Refer-To: <sip:9999@127.0.0.1:9>"}
                           << QByteArray() << QByteArray();
    QTest::newRow("INFO key tone") << QByteArray("INFO") << QList<QByteArray>{} << QByteArray("application/dtmf-relay")
                                   << QByteArray("Signal=5\r\nDuration=160\r\n");
    QTest::newRow("PUBLISH") << QByteArray("PUBLISH") << QList<QByteArray>{"Event: presence", "Expires: 60"}
                             << QByteArray("application/pidf+xml") << QByteArray("<presence/>");
    QTest::newRow("UPDATE") << QByteArray("UPDATE") << QList<QByteArray>{} << QByteArray() << QByteArray();
    QTest::newRow("BYE") << QByteArray("BYE") << QList<QByteArray>{} << QByteArray() << QByteArray();
    QTest::newRow("CANCEL") << QByteArray("CANCEL") << QList<QByteArray>{} << QByteArray() << QByteArray();
    QTest::newRow("PRACK") << QByteArray("PRACK") << QList<QByteArray>{"RAck: 1 1 INVITE"} << QByteArray()
                           << QByteArray();
}

void TestSipTorture::otherRequests()
{
    QFETCH(QByteArray, method);
    QFETCH(QList<QByteArray>, headers);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);

    declineLateCall();
    const QByteArray callId = "other-" + QByteArray::number(m_sent) + "@127.0.0.1";
    RawSipPeer attacker;
    const QByteArray request = attacker.request(method, callId, m_engine->phone()->snapshot().sipPort,
                                                kUser.toLatin1(), "\"佐藤 花子\" ", headers, contentType, body);
    QVERIFY(!attack(attacker, request, nullptr));
    QCOMPARE(m_engine->phone()->phoneRunAble(), 1);
    // The engine's final answer reached the sender (the Via names it) by the time the probe came back.
    int answer = 0;
    for (const QByteArray &datagram : attacker.received())
        if (datagram.startsWith("SIP/2.0 ") && datagram.contains(callId) && !datagram.startsWith("SIP/2.0 1"))
            answer = datagram.mid(8, 3).toInt();
    note(QString::fromLatin1(QTest::currentDataTag()), request, QStringLiteral("no call, answered %1").arg(answer));
    QVERIFY2(answer >= 200, "the request got no final answer");
    // Chat is off: a MESSAGE is refused before the core's chat code sees it.
    if (method == "MESSAGE")
        QCOMPARE(answer, 501);
    // Outside a dialog the phone serves no subscription, is sent no notification and takes no transfer:
    // the engine answers these itself (the core kept an object for each as long as it ran).
    if (method == "NOTIFY")
        QCOMPARE(answer, 481);
    if (method == "REFER")
        QCOMPARE(answer, 603);
    if (method == "SUBSCRIBE")
        QCOMPARE(answer, 489);
    // The phone has no presence to give: nothing is notified and it never subscribes back.
    if (method == "SUBSCRIBE" && headers.contains("Event: presence")) {
        QTest::qWait(1000); // a NOTIFY would follow an accepted SUBSCRIBE at once
        for (const QByteArray &datagram : attacker.received())
            QVERIFY2(!datagram.startsWith("NOTIFY ") && !datagram.startsWith("SUBSCRIBE "), datagram.constData());
    }
}

// An INVITE whose Via names a transport the phone does not serve (TCP; the phone listens on UDP only)
// can never be answered. The core took it anyway: it rang, and its call, dialog and transaction stayed
// for the core's life; the same INVITE sent again crashed the engine thread (the stack resent a
// response it never had on a channel it never had). Now it is dropped, however often it comes.
void TestSipTorture::unanswerableInviteAgain()
{
    declineLateCall();
    RawSipPeer attacker;
    const quint16 port = m_engine->phone()->snapshot().sipPort;
    QByteArray invite = attacker.invite("unanswerable@127.0.0.1", port, kUser.toLatin1(), "\"佐藤 花子\" ", {});
    const QByteArray ownVia = "Via: SIP/2.0/UDP 127.0.0.1:" + QByteArray::number(attacker.port());
    QVERIFY(invite.contains(ownVia));
    invite.replace(ownVia, "Via: SIP/2.0/TCP 127.0.0.1:9");
    for (int sent = 0; sent < 3; ++sent)
        QVERIFY2(!attack(attacker, invite, nullptr), "rang"); // probes the engine after each
    QCOMPARE(m_engine->phone()->phoneRunAble(), 1);
    QVERIFY(attacker.received().isEmpty());
    QVERIFY(m_engine->phone()->isIdle());
}

// Datagrams that the SIP stack once mishandled, each followed by valid requests from the same sender:
// a header line whose first byte no header name may have (the parser gave back a half-built message
// that the channel kept after it was freed: the next datagrams of anyone crashed the engine), a NUL
// among the headers and a Content-Length beyond the datagram (the stack waited for the rest and read
// that sender's following requests as part of it), a request without Call-ID whose Via has an old
// branch (the transaction lookup read the missing Call-ID: a crash), two Content-Length headers (the core
// read past the body), an INVITE whose To the core could
// not read back (a call without a local address: a crash), or whose Contact or Refer-To port it could
// not (the same). Every follow-up gets its answer, and
// another socket's probe too.
namespace {
enum class Breakage { BadLineAfterTo, BadTo, Nul, LongContentLength, NoCallIdOldBranch, AddressCoreCannotRead, ContactPortOf20Digits, ReferToPortOf20Digits,
                      TwoContentLengths };
}
Q_DECLARE_METATYPE(Breakage)

void TestSipTorture::brokenDatagrams_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<Breakage>("breakage");
    QTest::addColumn<bool>("withBody");
    QTest::addColumn<bool>("keepAlive"); // a CRLFCRLF keep-alive from the sender before the follow-ups
    QTest::addColumn<int>("followUps");

    QTest::newRow("INVITE, bad line after To, 2 requests") << QByteArray("INVITE") << Breakage::BadLineAfterTo << true << false << 2;
    QTest::newRow("INVITE, bad first byte of To, 2 requests") << QByteArray("INVITE") << Breakage::BadTo << true << false << 2;
    QTest::newRow("INVITE, bad line after To, keep-alive") << QByteArray("INVITE") << Breakage::BadLineAfterTo << true << true << 1;
    for (const QByteArray &method : {QByteArray("OPTIONS"), QByteArray("BYE"), QByteArray("REGISTER")}) {
        for (const int followUps : {1, 2, 5, 50})
            QTest::addRow("%s with body, bad line, %d requests", method.constData(), followUps)
                << method << Breakage::BadLineAfterTo << true << false << followUps;
        QTest::addRow("%s with body, bad line, keep-alive", method.constData())
            << method << Breakage::BadLineAfterTo << true << true << 1;
        QTest::addRow("%s without body, bad line, keep-alive", method.constData())
            << method << Breakage::BadLineAfterTo << false << true << 1;
    }
    QTest::newRow("OPTIONS, NUL among the headers") << QByteArray("OPTIONS") << Breakage::Nul << false << false << 1;
    QTest::newRow("INVITE, NUL among the headers") << QByteArray("INVITE") << Breakage::Nul << true << false << 1;
    QTest::newRow("OPTIONS, Content-Length beyond the datagram") << QByteArray("OPTIONS") << Breakage::LongContentLength << true << false << 1;
    QTest::newRow("INVITE, Content-Length beyond the datagram") << QByteArray("INVITE") << Breakage::LongContentLength << true << false << 2;
    // No Call-ID, and a Via branch of the old kind (RFC 2543): the stack computed a branch of its own
    // from the Call-ID it did not have.
    QTest::newRow("NOTIFY without Call-ID, old branch") << QByteArray("NOTIFY") << Breakage::NoCallIdOldBranch << false << false << 2;
    QTest::newRow("OPTIONS without Call-ID, old branch") << QByteArray("OPTIONS") << Breakage::NoCallIdOldBranch << false << false << 2;
    // A To the stack reads but the core cannot read back from its text: the call was made without a
    // local address, a crash.
    QTest::newRow("INVITE to <sip::1001@...>") << QByteArray("INVITE") << Breakage::AddressCoreCannotRead << true << false << 2;
    QTest::newRow("INVITE with a Contact port of 20 digits") << QByteArray("INVITE") << Breakage::ContactPortOf20Digits << true << false << 2;
    QTest::newRow("REFER with a Refer-To port of 20 digits") << QByteArray("REFER") << Breakage::ReferToPortOf20Digits << false << false << 2;
    // A second, larger Content-Length (one message spliced into another's headers): the core copied
    // as many bytes as it says from a body read by the first (AddressSanitizer: heap overflow).
    QTest::newRow("INVITE with two Content-Lengths") << QByteArray("INVITE") << Breakage::TwoContentLengths << true << false << 2;
}

void TestSipTorture::brokenDatagrams()
{
    QFETCH(QByteArray, method);
    QFETCH(Breakage, breakage);
    QFETCH(bool, withBody);
    QFETCH(bool, keepAlive);
    QFETCH(int, followUps);

    declineLateCall();
    const quint16 port = m_engine->phone()->snapshot().sipPort;
    RawSipPeer attacker;
    const QByteArray callId = "broken-" + QByteArray::number(++m_sent) + "@127.0.0.1";
    QByteArray message = method == "INVITE"
        ? attacker.invite(callId, port, kUser.toLatin1(), "\"佐藤 花子\" ", {})
        : attacker.request(method, callId, port, kUser.toLatin1(), "\"佐藤 花子\" ", {},
                           withBody ? QByteArray("text/plain") : QByteArray(), withBody ? QByteArray("hello\r\n") : QByteArray());
    const int toLine = int(message.indexOf("\r\nTo: ")) + 2;
    QVERIFY(toLine > 2);
    switch (breakage) {
    case Breakage::BadLineAfterTo:
        message.insert(int(message.indexOf("\r\n", toLine)) + 2, "\xb5x: foo\r\n");
        break;
    case Breakage::BadTo:
        message.replace(toLine, 4, "\xb5o: ");
        break;
    case Breakage::Nul:
        message.replace("Max-Forwards: 70", QByteArray("Max-Forwards: 7\0" "0", 16));
        break;
    case Breakage::NoCallIdOldBranch: {
        const int line = int(message.indexOf("Call-ID: "));
        message.remove(line, message.indexOf("\r\n", line) + 2 - line);
        message.replace(";branch=z9hG4bK-", ";branch=old-");
        break;
    }
    case Breakage::AddressCoreCannotRead:
        message.replace(toLine, 9, "To: <sip::");
        break;
    case Breakage::ContactPortOf20Digits: {
        const int contact = int(message.indexOf("\r\nContact: "));
        const int port = int(message.indexOf(':', message.indexOf('@', contact)));
        message.replace(port + 1, message.indexOf('>', port) - port - 1, "99999999999999999999");
        break;
    }
    case Breakage::ReferToPortOf20Digits:
        message.insert(toLine, "Refer-To: <sip:1002@127.0.0.1:99999999999999999999>\r\n");
        break;
    case Breakage::TwoContentLengths: {
        const int length = int(message.indexOf("Content-Length: "));
        const int lineEnd = int(message.indexOf("\r\n", length));
        const int value = message.mid(length + 16, lineEnd - length - 16).toInt();
        message.insert(lineEnd + 2, "Content-Length: " + QByteArray::number(value + 80) + "\r\n");
        break;
    }
    case Breakage::LongContentLength: {
        const int length = int(message.indexOf("Content-Length: "));
        message.replace(length, int(message.indexOf("\r\n", length)) - length, "Content-Length: 2000");
        break;
    }
    }
    const int eventsBefore = int(m_engine->events().size());
    QVERIFY(attacker.send(message, port));
    QTest::qWait(50); // the stack's cleanup pool runs between the datagrams, as it did in the crash
    if (keepAlive) {
        QVERIFY(attacker.send("\r\n\r\n", port));
        QTest::qWait(50);
    }
    QList<QByteArray> followUpIds;
    for (int i = 0; i < followUps; ++i) {
        followUpIds << "follow-" + QByteArray::number(m_sent) + "-" + QByteArray::number(i) + "@127.0.0.1";
        QVERIFY(attacker.send(attacker.request("OPTIONS", followUpIds.last(), port, kUser.toLatin1(), {}, {}), port));
    }
    // Each follow-up from the sender gets its final answer.
    const auto unanswered = [&] {
        QList<QByteArray> left = followUpIds;
        for (const QByteArray &datagram : attacker.received())
            if (datagram.startsWith("SIP/2.0 2"))
                left.removeIf([&](const QByteArray &id) { return datagram.contains(QByteArray("Call-ID: " + id + "\r\n")); });
        return left;
    };
    QVERIFY2(m_engine->waitFor([&] { return unanswered().isEmpty(); }),
             qPrintable(QStringLiteral("%1 of %2 follow-ups unanswered").arg(unanswered().size()).arg(followUps)));
    QCOMPARE(m_prober->probe(port), 200);
    QCOMPARE(m_engine->phone()->phoneRunAble(), 1);
    // None of them is a call.
    QCoreApplication::processEvents();
    QCOMPARE(m_engine->waitForEvent(LinphoneCallStateIncomingReceived, 0, eventsBefore), -1);
    note(QString::fromLatin1(QTest::currentDataTag()), message,
         QStringLiteral("no call; the %1 follow-up(s) and a probe from another socket answered").arg(followUps));
}

// A request in the dialog of a call that has ended, with an Expires header whose value is no number,
// too large, or absent: the core reads Expires of such requests as a number, unguarded. The stack's
// reader drops an Expires that is no number, so the core only ever sees digits it wrote itself; the
// engine answers each request and lives on.
void TestSipTorture::requestToEndedDialog_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("expires"); // the whole header line, or empty for none

    for (const QByteArray &method : {QByteArray("BYE"), QByteArray("SUBSCRIBE"), QByteArray("INFO")}) {
        QTest::addRow("%s, Expires abc", method.constData()) << method << QByteArray("Expires: abc");
        QTest::addRow("%s, Expires empty", method.constData()) << method << QByteArray("Expires:");
        QTest::addRow("%s, Expires of 20 digits", method.constData()) << method << QByteArray("Expires: 99999999999999999999");
        QTest::addRow("%s, Expires 0", method.constData()) << method << QByteArray("Expires: 0");
    }
}

void TestSipTorture::requestToEndedDialog()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, expires);

    declineLateCall();
    const quint16 port = m_engine->phone()->snapshot().sipPort;
    RawSipPeer caller;
    const QByteArray callId = "ended-" + QByteArray::number(++m_sent) + "@127.0.0.1";
    std::optional<CallParty> party;
    QVERIFY2(attack(caller, caller.invite(callId, port, kUser.toLatin1(), "\"佐藤 花子\" ", {}), &party), "did not ring");
    // The decline carries the phone's tag: the request goes into that dialog.
    QByteArray phoneTag;
    m_engine->waitFor([&] {
        for (const QByteArray &datagram : caller.received())
            if (datagram.startsWith("SIP/2.0 603") && datagram.contains(callId)) {
                const int to = int(datagram.indexOf("\r\nTo: "));
                const int tag = int(datagram.indexOf(";tag=", to));
                phoneTag = datagram.mid(tag + 5, datagram.indexOf("\r\n", tag) - tag - 5);
                return true;
            }
        return false;
    });
    QVERIFY(!phoneTag.isEmpty());
    QByteArray request = caller.request(method, callId, port, kUser.toLatin1(), "\"佐藤 花子\" ",
                                        expires.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{expires, "Event: dialog"});
    request.replace("CSeq: 1 ", "CSeq: 2 ");
    request.replace("z9hG4bK-", "z9hG4bK-2-");
    const int to = int(request.indexOf("\r\nTo: "));
    request.insert(int(request.indexOf("\r\n", to + 2)), ";tag=" + phoneTag);
    QVERIFY(caller.send(request, port));
    int answer = 0;
    m_engine->waitFor([&] {
        for (const QByteArray &datagram : caller.received())
            if (datagram.startsWith("SIP/2.0 ") && !datagram.startsWith("SIP/2.0 1")
                && datagram.contains(QByteArray("CSeq: 2 " + method)))
                answer = datagram.mid(8, 3).toInt();
        return answer != 0;
    });
    QVERIFY2(answer >= 200, "the request got no final answer");
    QCOMPARE(m_prober->probe(port), 200);
    QCOMPARE(m_engine->phone()->phoneRunAble(), 1);
    note(QString::fromLatin1(QTest::currentDataTag()), request, QStringLiteral("answered %1").arg(answer));
}

// A caller whose address is not a SIP URI (a PBX's tel: number, or any scheme a peer puts in From):
// the engine wrote the PBX's details into the address's URI headers, which such an address lacks (a
// crash). The call rings, and the screens get the caller header's details all the same.
void TestSipTorture::callerOfAnotherScheme_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::newRow("tel:") << QByteArray("<tel:0312345678>");
    QTest::newRow("tel: with a name") << QByteArray("\"佐藤 花子\" <tel:+81312345678;phone-context=example.jp>");
    QTest::newRow("unknown scheme") << QByteArray("<sir:0312345678@127.0.0.1>");
}

void TestSipTorture::callerOfAnotherScheme()
{
    QFETCH(QByteArray, from);

    declineLateCall();
    const quint16 port = m_engine->phone()->snapshot().sipPort;
    RawSipPeer caller;
    const QByteArray callId = "scheme-" + QByteArray::number(++m_sent) + "@127.0.0.1";
    QByteArray invite = caller.invite(callId, port, kUser.toLatin1(), {},
                                      {u8R"(caller: {"name":"山田 太郎","organization":"株式会社サンプル商事","number":"0312345678"})"});
    const int fromLine = int(invite.indexOf("\r\nFrom: ")) + 8;
    invite.replace(fromLine, invite.indexOf(';', fromLine) - fromLine, from);
    std::optional<CallParty> party;
    QVERIFY2(attack(caller, invite, &party), "did not ring");
    QVERIFY(party.has_value());
    QCOMPARE(party->name, QStringLiteral("山田 太郎"));
    QCOMPARE(party->organization, QStringLiteral("株式会社サンプル商事"));
    QCOMPARE(party->number, QStringLiteral("0312345678"));
    QCOMPARE(m_engine->phone()->phoneRunAble(), 1);
    note(QString::fromLatin1(QTest::currentDataTag()), invite, QStringLiteral("rang with the caller header's details, declined"));
}

// Two INVITEs of one Call-ID and From tag with different branches (a loop, or a forged copy) in one
// datagram: the core took the second for the same call and left the first one's operation pointing at
// the call; when the first one's dialog ended, 32 s later, for want of an ACK, the core reported a
// failure on the released call: a crash. The second is now refused 482 Loop Detected; the call rings
// once, and the engine lives on past the first INVITE's end.
void TestSipTorture::mergedInvite()
{
    declineLateCall();
    const quint16 port = m_engine->phone()->snapshot().sipPort;
    RawSipPeer caller;
    const QByteArray callId = "merged-" + QByteArray::number(++m_sent) + "@127.0.0.1";
    const QByteArray first = caller.invite(callId, port, kUser.toLatin1(), "\"佐藤 花子\" ", {});
    QByteArray second = first;
    second.replace("z9hG4bK-", "z9hG4bK-second-");
    const int eventsBefore = int(m_engine->events().size());
    QVERIFY(attack(caller, first + second, nullptr));
    const int rang = m_engine->waitForEvent(LinphoneCallStateIncomingReceived, 0, eventsBefore);
    QVERIFY(rang >= 0);
    QCOMPARE(m_engine->waitForEvent(LinphoneCallStateIncomingReceived, 0, rang + 1), -1); // once
    bool refused = false;
    m_engine->waitFor([&] {
        for (const QByteArray &datagram : caller.received())
            refused = refused || (datagram.startsWith("SIP/2.0 482") && datagram.contains("z9hG4bK-second-"));
        return refused;
    });
    QVERIFY2(refused, "the second INVITE was not refused 482");
    // The first INVITE's transaction waits 32 s for the ACK that never comes, then ends its dialog.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 34000) {
        QCOMPARE(m_prober->probe(port), 200);
        QCOMPARE(m_engine->phone()->phoneRunAble(), 1);
        QTest::qWait(2000);
    }
    note(QStringLiteral("merged INVITE"), first + second, QStringLiteral("rang once, the second refused 482, alive 34 s later"));
}

// Datagrams of one long line that is no start line: the stack looked for a start line at every byte,
// reading the rest of the datagram each time (4.8 s of the engine thread for one of 65 000 bytes).
// Ten of them, then a request from the same sender and one from another: both answered within 5 s.
void TestSipTorture::longLinesOfJunk()
{
    declineLateCall();
    const quint16 port = m_engine->phone()->snapshot().sipPort;
    RawSipPeer attacker;
    for (int i = 0; i < 10; ++i)
        QVERIFY(attacker.send(QByteArray(65000, 'A') + "\r\n", port));
    QCOMPARE(attacker.probe(port, 5000), 200);
    QCOMPARE(m_prober->probe(port, 5000), 200);
    QCOMPARE(m_engine->phone()->phoneRunAble(), 1);
    // Two requests of 32 KB that the parser skips: each left the next datagram's place behind it, and
    // the sender's third datagram found 172 bytes of room (its request cut, never answered).
    RawSipPeer skipped;
    QByteArray bye = skipped.request("BYE", "skipped@127.0.0.1", port, kUser.toLatin1(), {}, {"X-Long: " + QByteArray(32000, 'x')});
    bye.insert(int(bye.indexOf("\r\nTo: ")) + 2, "\xb5x: foo\r\n");
    QVERIFY(skipped.send(bye, port));
    QVERIFY(skipped.send(bye, port));
    QCOMPARE(skipped.probe(port, 5000), 200);
    note(QStringLiteral("10 lines of junk"), QByteArray(65000, 'A') + "\r\n", QStringLiteral("the next requests answered"));
}

// A burst of large datagrams that comes while the engine thread is busy (the stack parsing an earlier
// datagram of 33 KB for 26 ms, say): the kernel keeps it in the SIP socket's receive buffer, which at
// the kernel's default (208 KiB, each datagram counted with its bookkeeping) held three of 63 KB, and
// dropped whatever came after on the port, whoever sent it. Found by the long campaign at round
// 667 549: two responses of 33 KB, two of 63 KB and a dozen small datagrams, then another host's
// request, never answered. The same here, with the engine thread held while they are sent: two
// responses of 33 KB and two of 63 KB that answer nothing, 40 requests from their sender and one
// from another host, each sent once (no retransmission makes up for a drop): every request is
// answered. (At 208 KiB the sender's requests after its first 13 were dropped, and the other's.)
void TestSipTorture::burstOfLargeDatagrams()
{
    declineLateCall();
    const quint16 port = m_engine->phone()->snapshot().sipPort;
    RawSipPeer flooder;
    RawSipPeer other;
    const auto response = [&](const QByteArray &status, const QByteArray &method, int padding) -> QByteArray {
        return "SIP/2.0 " + status + "\r\n"
            "Via: SIP/2.0/UDP 127.0.0.1:" + QByteArray::number(port) + ";branch=z9hG4bK.burst" + method + ";rport\r\n"
            "From: <sip:" + kUser.toLatin1() + "@127.0.0.1:" + QByteArray::number(port) + ">;tag=burst\r\n"
            "To: <sip:1002@127.0.0.1:" + QByteArray::number(flooder.port()) + ">;tag=far\r\n"
            "Call-ID: burst@127.0.0.1\r\n"
            "CSeq: 20 " + method + "\r\n"
            "X-Padding: " + QByteArray(padding, 'p') + "\r\n"
            "Content-Length: 0\r\n\r\n";
    };
    const QByteArray accepted = response("202 Accepted", "REFER", 32750);
    const QByteArray trying = response("100 Trying", "INVITE", 63000);

    // The engine thread waits in a task of ours until everything is sent.
    const auto held = std::make_shared<QSemaphore>();
    const auto resume = std::make_shared<QSemaphore>();
    m_engine->phone()->postToEngine([held, resume] {
        held->release();
        resume->tryAcquire(1, 10000);
    });
    auto release = qScopeGuard([resume] { resume->release(); });
    QVERIFY(held->tryAcquire(1, 10000));
    for (const QByteArray &datagram : {accepted, accepted, trying, trying})
        QVERIFY(flooder.send(datagram, port));
    QList<QByteArray> followUpIds;
    for (int i = 0; i < 40; ++i) {
        followUpIds << "burst-follow-" + QByteArray::number(i) + "@127.0.0.1";
        QVERIFY(flooder.send(flooder.request("OPTIONS", followUpIds.last(), port, kUser.toLatin1(), {}, {}), port));
    }
    const QByteArray otherId = "burst-other@127.0.0.1";
    QVERIFY(other.send(other.request("OPTIONS", otherId, port, kUser.toLatin1(), {}, {}), port));
    m_sent += 2;
    release.dismiss();
    resume->release();

    const auto answered = [](RawSipPeer &peer, const QByteArray &id) {
        for (const QByteArray &datagram : peer.received())
            if (datagram.startsWith("SIP/2.0 200") && datagram.contains(QByteArray("Call-ID: " + id + "\r\n")))
                return true;
        return false;
    };
    const auto unanswered = [&] {
        QList<QByteArray> left = followUpIds;
        left.removeIf([&](const QByteArray &id) { return answered(flooder, id); });
        return left;
    };
    QVERIFY2(m_engine->waitFor([&] { return answered(other, otherId) && unanswered().isEmpty(); }, 5000),
             qPrintable(QStringLiteral("the other host's request %1; %2 of the sender's %3 unanswered")
                            .arg(answered(other, otherId) ? QStringLiteral("answered") : QStringLiteral("unanswered"))
                            .arg(unanswered().size())
                            .arg(followUpIds.size())));
    QCOMPARE(m_prober->probe(port), 200);
    QCOMPARE(m_engine->phone()->phoneRunAble(), 1);
    note(QStringLiteral("2 responses of 33 KB, 2 of 63 KB, 40 requests and another host's, sent at once"), trying,
         QStringLiteral("every request answered"));
}

void TestSipTorture::engineStillServesAfterTheAttack()
{
    QCOMPARE(m_engine->phone()->phoneRunAble(), 1);
    declineLateCall();
    // No broken INVITE rang, not even late.
    for (const QString &callId : std::as_const(m_rangCallIds))
        for (const QString &broken : kBrokenInvites)
            QVERIFY2(!callId.startsWith(broken), qPrintable(callId));
    // Registered since the start: after the first Ok only refreshes (Progress, Ok), and Ok last.
    const QList<QPair<int, QString>> &registrations = m_engine->registrations();
    int firstOk = -1;
    for (int i = 0; i < registrations.size(); ++i) {
        const int state = registrations.at(i).first;
        if (firstOk < 0 && state == LinphoneRegistrationOk)
            firstOk = i;
        else if (firstOk >= 0)
            QVERIFY2(state == LinphoneRegistrationOk || state == LinphoneRegistrationProgress,
                     qPrintable(QStringLiteral("registration state %1").arg(state)));
    }
    QVERIFY(firstOk >= 0);
    QCOMPARE(registrations.last().first, int(LinphoneRegistrationOk));

    // The next normal call, through the proxy (which finds the engine only while it is registered),
    // rings with the PBX's caller details and the caller hears 180.
    SippPeer caller(QStringLiteral("uac_incoming_call.xml"));
    caller.setService(kUser);
    caller.setRemote(m_server.port());
    const int eventsBefore = int(m_engine->events().size());
    QVERIFY(caller.start());
    const int ringing = m_engine->waitForEvent(LinphoneCallStateIncomingReceived, 10000, eventsBefore);
    QVERIFY2(ringing >= 0, qPrintable(caller.describe()));
    const std::optional<CallInfo> info =
        m_engine->phone()->callInfo(m_engine->events().at(ringing).call);
    QVERIFY(info.has_value());
    QCOMPARE(info->displayName, QStringLiteral("山田 太郎"));
    QVERIFY2(m_engine->waitFor([&] { return caller.trace().receivedStatusCodes().contains(180); }),
             qPrintable(caller.describe()));
    m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(caller.waitForFinished(20000), qPrintable(caller.describe()));
    QCOMPARE(caller.trace().receivedStatusCodes().last(), 603);

    const double residentAfter = residentMiB();
    const double trimmedAfter = residentAfterTrimMiB();
    for (const QString &line : std::as_const(m_summary))
        figure("[torture] %s", qPrintable(line));
    figure("[torture] messages sent: %d, calls that rang (declined): %d (%s), engine survived all: yes", m_sent,
          m_rang, qPrintable(m_rangCallIds.join(QStringLiteral(", "))));
    figure("[torture] resident memory of the test process (engine inside): before %.1f MiB, after %.1f MiB (%+.1f MiB)",
          m_residentBefore, residentAfter, residentAfter - m_residentBefore);
    figure("[torture] the same after returning the allocator's free memory (malloc_trim): before %.1f MiB, after "
           "%.1f MiB (%+.1f MiB)",
           m_trimmedBefore, trimmedAfter, trimmedAfter - m_trimmedBefore);
}

QTEST_GUILESS_MAIN(TestSipTorture)
#include "tst_siptorture.moc"
