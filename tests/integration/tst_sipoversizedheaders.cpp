// Oversized headers against the running engine: INVITEs whose From, To, Contact or caller header is
// 1 000 to 30 000 bytes long (ASCII and kanji text), sent straight to the engine's SIP port as any host
// that reaches it can. The engine keeps running, rings, shows the caller's name whole, sends its
// decline with the oversized headers, and takes the next normal call through the proxy with its
// caller details.

#include "enginefixture.h"
#include "kamailioserver.h"
#include "sipppeer.h"

#include <QtTest>

#include <linphone/core.h>

#include <memory>

namespace {
const QString kUser = QStringLiteral("1001");
const QString kPassword = QStringLiteral("pw1001");
const QString kKanji = QStringLiteral("山田太郎株式会社営業部");

// Text of exactly `bytes` UTF-8 bytes: kanji (3 bytes each, ASCII to fill up) or ASCII letters.
QString textOfBytes(int bytes, bool kanji)
{
    QString text;
    if (kanji)
        for (int i = 0; (i + 1) * 3 <= bytes; ++i)
            text += kKanji.at(i % kKanji.size());
    while (text.toUtf8().size() < bytes)
        text += QLatin1Char(char('a' + text.size() % 26));
    return text;
}
} // namespace

class TestSipOversizedHeaders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void oversizedHeaderRingsAndNextCallWorks_data();
    void oversizedHeaderRingsAndNextCallWorks();

private:
    // Waits for the ringing call after `from` events and returns its record (empty on time-out).
    std::optional<CallInfo> waitForRinging(int from);
    // Declines the ringing call and waits until the line is free and, when replies reach the caller,
    // until it saw the 603.
    void declineAndWait(SippPeer &caller, bool repliesReachCaller = true);

    KamailioServer m_server;
    std::unique_ptr<EngineFixture> m_engine;
};

void TestSipOversizedHeaders::initTestCase()
{
    m_server.addUser(kUser, kPassword);
    QVERIFY2(m_server.start(), qPrintable(m_server.describe()));
}

void TestSipOversizedHeaders::init()
{
    m_engine = std::make_unique<EngineFixture>();
    m_engine->signIn(m_server, kUser, kPassword, QStringLiteral("user"));
    QVERIFY(m_engine->startEngine());
    QVERIFY(m_engine->waitForRegistration(LinphoneRegistrationOk));
}

void TestSipOversizedHeaders::cleanup()
{
    m_engine.reset();
}

void TestSipOversizedHeaders::oversizedHeaderRingsAndNextCallWorks_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("kanji");

    for (const char *header : {"From", "To", "Contact", "caller"})
        for (int bytes : {1000, 1024, 4000, 30000})
            for (bool kanji : {false, true})
                QTest::addRow("%s %d bytes %s", header, bytes, kanji ? "kanji" : "ASCII")
                    << QString::fromLatin1(header) << bytes << kanji;
}

std::optional<CallInfo> TestSipOversizedHeaders::waitForRinging(int from)
{
    const int index = m_engine->waitForEvent(LinphoneCallStateIncomingReceived, 10000, from);
    if (index < 0)
        return std::nullopt;
    return m_engine->phone()->callInfo(m_engine->events().at(index).call);
}

void TestSipOversizedHeaders::declineAndWait(SippPeer &caller, bool repliesReachCaller)
{
    m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    if (!repliesReachCaller) {
        QVERIFY(m_engine->waitFor([&] { return m_engine->phone()->isIdle(); }));
        QVERIFY2(caller.trace().receivedStatusCodes().isEmpty(), qPrintable(caller.describe()));
        caller.stop();
        return;
    }
    QVERIFY2(caller.waitForFinished(20000), qPrintable(caller.describe()));
    QVERIFY2(caller.exitCode() == 0, qPrintable(caller.describe()));
    QCOMPARE(caller.trace().receivedStatusCodes().last(), 603);
    QVERIFY(m_engine->waitFor([&] { return m_engine->phone()->isIdle(); }));
}

void TestSipOversizedHeaders::oversizedHeaderRingsAndNextCallWorks()
{
    QFETCH(QString, header);
    QFETCH(int, bytes);
    QFETCH(bool, kanji);

    // The header line is "<header>: " and the value; besides the quoted name the value holds about
    // 50 bytes of address and tag.
    const int nameBytes = bytes - int(header.toUtf8().size()) - 2 - 3 - 50;
    const QString name = textOfBytes(nameBytes, kanji);
    const QString quoted = QLatin1Char('"') % name % QStringLiteral("\" ");

    SippPeer attacker(QStringLiteral("uac_incoming_call.xml"));
    attacker.setService(kUser);
    attacker.setRemote(m_engine->phone()->snapshot().sipPort);
    if (header == QLatin1String("From")) {
        attacker.setKey(QStringLiteral("from_display"), quoted);
        // Without the PBX's caller header the screens show the SIP display name.
        attacker.setKey(QStringLiteral("caller_hdr"), QStringLiteral("X-No-Caller"));
    } else if (header == QLatin1String("To")) {
        attacker.setKey(QStringLiteral("to_display"), quoted);
    } else if (header == QLatin1String("Contact")) {
        attacker.setKey(QStringLiteral("contact_display"), quoted);
    } else {
        const QJsonObject caller{{"name", name}, {"organization", name}, {"number", "0312345678"}};
        attacker.setKey(QStringLiteral("caller_json"),
                        QString::fromUtf8(QJsonDocument(caller).toJson(QJsonDocument::Compact)));
    }
    QVERIFY(attacker.start());

    const std::optional<CallInfo> info = waitForRinging(0);
    QVERIFY2(info.has_value(), qPrintable(attacker.describe()));
    const bool nameShown = header == QLatin1String("From") || header == QLatin1String("caller");
    QCOMPARE(info->displayName, nameShown ? name : QStringLiteral("山田 太郎"));
    // The stack sends no message whose headers exceed 16 KiB, and every reply repeats From and To:
    // such a caller hears nothing, but the engine still rings, declines and stays usable.
    const bool repliesReachCaller =
        bytes < 16000 || (header != QLatin1String("From") && header != QLatin1String("To"));
    declineAndWait(attacker, repliesReachCaller);
    if (QTest::currentTestFailed())
        return;

    // The next normal call, through the proxy, rings with the PBX's caller details.
    SippPeer caller(QStringLiteral("uac_incoming_call.xml"));
    caller.setService(kUser);
    caller.setRemote(m_server.port());
    const int eventsBefore = int(m_engine->events().size());
    QVERIFY(caller.start());
    const std::optional<CallInfo> nextInfo = waitForRinging(eventsBefore);
    QVERIFY2(nextInfo.has_value(), qPrintable(caller.describe()));
    QCOMPARE(nextInfo->displayName, QStringLiteral("山田 太郎"));
    QCOMPARE(nextInfo->callIdentifier, QStringLiteral("bb-call-0001"));
    declineAndWait(caller);
}

QTEST_GUILESS_MAIN(TestSipOversizedHeaders)
#include "tst_sipoversizedheaders.moc"
