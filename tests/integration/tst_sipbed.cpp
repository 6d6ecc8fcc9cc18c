// The SIP test bed itself: kamailio as registrar and proxy, sipp far ends and
// baresip as an independent softphone, all on 127.0.0.1. The engine tests
// rely on these peers behaving as checked here.

#include "baresippeer.h"
#include "kamailioserver.h"
#include "sipppeer.h"

#include <QtTest>

// One kamailio instance serves every test. Each test starts its own sipp or baresip peers against
// it and judges the result from their exit codes and message traces.
class TestSipBed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void registrarChecksPasswords_data();
    void registrarChecksPasswords();
    void callThroughProxyReachesRegisteredUas();
    void callToUnknownUserIsRefused();
    void baresipRegistersAndAutoAnswers();

private:
    KamailioServer m_server;
};

// Users must be added before start, so the registrar knows these three accounts and their
// passwords.
void TestSipBed::initTestCase()
{
    m_server.addUser(QStringLiteral("1001"), QStringLiteral("pw1001"));
    m_server.addUser(QStringLiteral("1002"), QStringLiteral("pw1002"));
    m_server.addUser(QStringLiteral("1003"), QStringLiteral("pw1003"));
    QVERIFY2(m_server.start(), qPrintable(m_server.describe()));
    QVERIFY(m_server.port() > 0);
}

// Each row gives credentials and the final REGISTER status expected after the challenge: 200 only
// for a known user with the right password.
void TestSipBed::registrarChecksPasswords_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("finalStatus");

    QTest::newRow("right password") << "1001" << "pw1001" << 200;
    QTest::newRow("wrong password") << "1001" << "pw1002" << 403;
    QTest::newRow("unknown user") << "4711" << "pw1001" << 403;
}

void TestSipBed::registrarChecksPasswords()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, finalStatus);

    // The sipp REGISTER scenario answers the challenge with these credentials and gives up after
    // 10 s.
    SippPeer reg(QStringLiteral("uac_register.xml"));
    reg.setService(user);
    reg.setAuth(user, password);
    reg.setRemote(m_server.port());
    reg.setTimeoutSeconds(10);
    QVERIFY(reg.start());
    QVERIFY2(reg.waitForFinished(15000), qPrintable(reg.describe()));

    // First a challenge, then the verdict on the credentials.
    const QList<int> codes = reg.trace().receivedStatusCodes();
    QVERIFY2(codes.size() >= 2, qPrintable(reg.describe()));
    QCOMPARE(codes.first(), 401);
    QCOMPARE(codes.last(), finalStatus);
    // sipp exits 0 only when the registration succeeded, so a 403 row must exit non-zero.
    QCOMPARE(reg.exitCode() == 0, finalStatus == 200);
}

void TestSipBed::callThroughProxyReachesRegisteredUas()
{
    // The callee registers as 1002 through the registrar, so the proxy can route the INVITE to it.
    SippPeer callee(QStringLiteral("uas_answer.xml"));
    callee.setService(QStringLiteral("1002"));
    QVERIFY(callee.start());
    QVERIFY(callee.registerAt(m_server, QStringLiteral("pw1002")));

    // Japanese text in the caller JSON checks that UTF-8 header values pass through the proxy byte
    // for byte.
    const QString callerJson = QStringLiteral(
        "{\"name\":\"佐藤 花子\",\"organization\":\"テスト株式会社\",\"number\":\"0451234567\"}");
    SippPeer caller(QStringLiteral("uac_incoming_call.xml"));
    caller.setService(QStringLiteral("1002"));
    caller.setRemote(m_server.port());
    caller.setKey(QStringLiteral("caller_json"), callerJson);
    caller.setKey(QStringLiteral("bb_callid"), QStringLiteral("bb-proof-1"));
    // The caller sends BYE 300 ms after the call is answered.
    caller.setVar(QStringLiteral("hangup_after_ms"), QStringLiteral("300"));
    QVERIFY(caller.start());

    QVERIFY2(caller.waitForFinished(20000), qPrintable(caller.describe()));
    QVERIFY2(callee.waitForFinished(10000), qPrintable(callee.describe()));
    QVERIFY2(caller.exitCode() == 0, qPrintable(caller.describe()));
    QVERIFY2(callee.exitCode() == 0, qPrintable(callee.describe()));

    // The callee got the PBX headers unchanged (UTF-8 intact), through the proxy.
    const SipTraceMessage invite = callee.trace().firstReceivedRequest(QStringLiteral("INVITE"));
    QCOMPARE(invite.header(QStringLiteral("caller")), callerJson);
    // No key sets alert-info here, so its value comes from the scenario file itself.
    QCOMPARE(invite.header(QStringLiteral("alert-info")), QStringLiteral("<http://127.0.0.1/ring>;info=123"));
    QCOMPARE(invite.header(QStringLiteral("BB-Callid")), QStringLiteral("bb-proof-1"));
    // The proxy's address in Record-Route shows the INVITE passed through kamailio and not
    // directly between the peers.
    QVERIFY(invite.header(QStringLiteral("Record-Route")).contains(m_server.address()));
    // The caller's BYE followed the recorded route to the callee.
    QVERIFY(!callee.trace().firstReceivedRequest(QStringLiteral("BYE")).startLine.isEmpty());
    QVERIFY(caller.trace().receivedStatusCodes().contains(200));
}

// No user 5999 is registered, so the last status the caller sees must be 404.
void TestSipBed::callToUnknownUserIsRefused()
{
    SippPeer caller(QStringLiteral("uac_incoming_call.xml"));
    caller.setService(QStringLiteral("5999"));
    caller.setRemote(m_server.port());
    QVERIFY(caller.start());
    QVERIFY2(caller.waitForFinished(15000), qPrintable(caller.describe()));
    QCOMPARE(caller.trace().receivedStatusCodes().last(), 404);
}

void TestSipBed::baresipRegistersAndAutoAnswers()
{
    // baresip registers as 1003 and answers incoming calls by itself. The caller hangs up after
    // 500 ms, and the phone must see the call both established and closed.
    BaresipPeer phone(QStringLiteral("1003"), QStringLiteral("pw1003"));
    QVERIFY(phone.start(m_server));

    SippPeer caller(QStringLiteral("uac_incoming_call.xml"));
    caller.setService(QStringLiteral("1003"));
    caller.setRemote(m_server.port());
    caller.setVar(QStringLiteral("hangup_after_ms"), QStringLiteral("500"));
    QVERIFY(caller.start());
    QVERIFY2(phone.waitForCallEstablished(10000), qPrintable(phone.describe()));
    QVERIFY2(caller.waitForFinished(20000), qPrintable(caller.describe()));
    QVERIFY2(caller.exitCode() == 0, qPrintable(caller.describe()));
    QVERIFY2(phone.waitForCallClosed(5000), qPrintable(phone.describe()));

    // The remote control answers (used by tests to dial or hang up).
    const QJsonObject info = phone.command(QStringLiteral("reginfo"));
    QVERIFY2(info.value(QStringLiteral("ok")).toBool(), qPrintable(phone.describe()));
    // The registration info contains 1003's URI on this server, so the registration made at start
    // is still in place.
    QVERIFY(info.value(QStringLiteral("data")).toString().contains(m_server.uri(QStringLiteral("1003"))));
}

QTEST_GUILESS_MAIN(TestSipBed)
#include "tst_sipbed.moc"
