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
#include "kamailioserver.h"
#include "rawsippeer.h"
#include "residentmemory.h"
#include "sipppeer.h"

#include "sip/callparty.h"
#include "storage/settingkeys.h"
#include "storage/utility.h"
#include "views/calls/calllabels.h"

#include <QtTest>

#include <linphone/core.h>

#include <memory>

namespace {
const QString kUser = QStringLiteral("1001");
const QString kPassword = QStringLiteral("pw1001");
const QString kTortureDir = QStringLiteral(VANTUAI_SOURCE_DIR "/tests/integration/sip-torture/");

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

// What the core log says about the messages received since `from`: the stack's parse failures and the
// status lines of the responses the engine sent (probes left out).
QStringList coreLogVerdicts(const QString &coreLog, qsizetype from)
{
    QStringList verdicts;
    const QString part = coreLog.mid(from);
    static const QRegularExpression parseError(QStringLiteral("Could not parse \\[([^\\r\\n]{0,60})"));
    for (auto it = parseError.globalMatch(part); it.hasNext();)
        verdicts << QStringLiteral("could not parse [%1...]").arg(it.next().captured(1));
    static const QRegularExpression sent(
        QStringLiteral("message sent to \\[[^\\]]*\\], size: \\[\\d+\\] bytes\\s*\\n(SIP/2\\.0 \\d\\d\\d[^\\r\\n]*)"
                       "((?:\\r?\\n[^\\r\\n]+)*)"));
    for (auto it = sent.globalMatch(part); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(2).contains(QLatin1String("Call-ID: probe-")))
            verdicts << QStringLiteral("sent %1").arg(m.captured(1));
    }
    static const QRegularExpression mandatory(QStringLiteral("missing mandatory header[^\\r\\n]*"));
    for (auto it = mandatory.globalMatch(part); it.hasNext();)
        verdicts << it.next().captured(0);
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
    // Last: after all the messages above.
    void engineStillServesAfterTheAttack();

private:
    // Sends the datagram, waits until the engine answered a probe after it, and declines the call it
    // may have started. True when a call rang (its party in *party).
    bool attack(const QByteArray &datagram, std::optional<CallParty> *party);
    QString coreLog() const;

    KamailioServer m_server;
    std::unique_ptr<EngineFixture> m_engine;
    std::unique_ptr<RawSipPeer> m_attacker;
    double m_residentBefore = 0;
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
    m_attacker = std::make_unique<RawSipPeer>();
    QCOMPARE(m_attacker->probe(m_engine->phone()->snapshot().sipPort), 200);
    m_residentBefore = residentMiB();
}

void TestSipTorture::cleanupTestCase()
{
    m_attacker.reset();
    m_engine.reset();
}

QString TestSipTorture::coreLog() const
{
    QFile file(m_engine->dataDir() + QStringLiteral("/logs/core.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool TestSipTorture::attack(const QByteArray &datagram, std::optional<CallParty> *party)
{
    const quint16 port = m_engine->phone()->snapshot().sipPort;
    const int eventsBefore = int(m_engine->events().size());
    ++m_sent;
    if (!m_attacker->send(datagram, port))
        return false;
    // The probe's answer means the engine has handled the message; a call it started rings by then.
    const int probe = m_attacker->probe(port);
    if (probe != 200) {
        qWarning("probe after the message answered %d", probe);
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
    m_engine->waitForEvent(LinphoneCallStateIncomingReceived, 10000, eventsBefore);
    if (party) {
        QFuture<std::optional<CallParty>> future = CallParty::ofCurrentCall(m_engine->phone());
        m_engine->waitFor([&] { return future.isFinished(); });
        *party = future.isFinished() ? future.result() : std::nullopt;
    }
    m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    m_engine->waitFor([this] { return m_engine->phone()->isIdle(); });
    return true;
}

void TestSipTorture::rfc4475Messages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("rings");

    // Valid requests that start a call ring; everything else must not. The RFC's invalid INVITEs
    // (and the INVITE that trails dblreq's REGISTER in one datagram) never make the phone ring.
    const QStringList ringing{"wsinv", "esc01", "longreq", "baddate", "sdp01"};
    const QDir dir(kTortureDir);
    const QStringList files = dir.entryList({QStringLiteral("*.sip")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString name = file.chopped(4);
        QTest::newRow(qPrintable(name)) << name << ringing.contains(name);
    }
}

void TestSipTorture::rfc4475Messages()
{
    QFETCH(QString, file);
    QFETCH(bool, rings);

    const QByteArray message = loadTortureMessage(file);
    QVERIFY(!message.isEmpty());
    QVERIFY2(message.size() < 65507, "does not fit a UDP datagram");
    const qsizetype logFrom = coreLog().size();
    std::optional<CallParty> party;
    const bool rang = attack(message, &party);
    QVERIFY2(m_engine->phone()->phoneRunAble() == 1, "engine stopped");
    QVERIFY(m_engine->phone()->isIdle());
    const QStringList verdicts = coreLogVerdicts(coreLog(), logFrom);
    m_summary << QStringLiteral("%1 (%2 bytes): %3; core log: %4")
                     .arg(file)
                     .arg(message.size())
                     .arg(rang ? QStringLiteral("rang, declined") : QStringLiteral("no call"))
                     .arg(verdicts.isEmpty() ? QStringLiteral("-") : verdicts.join(QStringLiteral(", ")));
    qInfo("%s", qPrintable(m_summary.last()));
    QCOMPARE(rang, rings);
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

    const QByteArray callId = "own-" + QByteArray::number(m_sent) + "@127.0.0.1";
    const QByteArray invite = m_attacker->invite(callId, m_engine->phone()->snapshot().sipPort, kUser.toLatin1(),
                                                 fromDisplay, headers);
    QVERIFY(invite.size() < 65507);
    const qsizetype programLogFrom = m_engine->logText().size();
    std::optional<CallParty> party;
    QVERIFY2(attack(invite, &party), "the INVITE did not ring");
    QVERIFY(party.has_value());
    QCOMPARE(party->name, name);
    QCOMPARE(party->organization, organization);
    // What the in-call page's header lines get (OnCallView::showCallParty): the labels, cut.
    const CallLabels labels = CallLabels::of(party->number, party->name, party->organization);
    QCOMPARE(Utility::shownPartyText(labels.main), mainLabel);
    if (!organization.isEmpty())
        QCOMPARE(Utility::shownPartyText(labels.sub1), organization);

    const QString programLog = m_engine->logText().mid(programLogFrom);
    QStringList said;
    for (const QString &line : std::as_const(logLines)) {
        QVERIFY2(programLog.contains(line), qPrintable(line));
        said << programLog.mid(programLog.indexOf(line)).section(QLatin1Char('\n'), 0, 0);
    }
    m_summary << QStringLiteral("%1 (%2 bytes): rang, declined; program log: %3")
                     .arg(QString::fromLatin1(QTest::currentDataTag()))
                     .arg(invite.size())
                     .arg(said.isEmpty() ? QStringLiteral("-") : said.join(QStringLiteral(" | ")));
    qInfo("%s", qPrintable(m_summary.last()));
}

void TestSipTorture::engineStillServesAfterTheAttack()
{
    QCOMPARE(m_engine->phone()->phoneRunAble(), 1);
    // Registered since the start: no other registration state was reported.
    for (const auto &registration : m_engine->registrations())
        QCOMPARE(registration.first, int(LinphoneRegistrationOk));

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
        m_engine->phone()->callInfo(m_engine->events().at(ringing).value(CallUpdateEvent::call));
    QVERIFY(info.has_value());
    QCOMPARE(info->displayName, QStringLiteral("山田 太郎"));
    QVERIFY2(m_engine->waitFor([&] { return caller.trace().receivedStatusCodes().contains(180); }),
             qPrintable(caller.describe()));
    m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(caller.waitForFinished(20000), qPrintable(caller.describe()));
    QCOMPARE(caller.trace().receivedStatusCodes().last(), 603);

    const double residentAfter = residentMiB();
    qInfo("[torture] messages sent: %d, calls that rang (declined): %d, engine survived all: yes", m_sent, m_rang);
    qInfo("[torture] resident memory of the test process (engine inside): before %.1f MiB, after %.1f MiB (%+.1f MiB)",
          m_residentBefore, residentAfter, residentAfter - m_residentBefore);
}

QTEST_GUILESS_MAIN(TestSipTorture)
#include "tst_siptorture.moc"
