// The engine loop sleeps without a call until something needs it: work posted by another thread, or a
// datagram on the core's SIP sockets. With its timer set to an hour, the engine still registers, serves
// posted tasks and requests, rings for an incoming call and sends the decline, and stops at once.

#include "enginefixture.h"
#include "kamailioserver.h"
#include "sipppeer.h"

#include <QtTest>

#include <atomic>
#include <memory>

namespace {
const QString kUser = QStringLiteral("1001");
const QString kPassword = QStringLiteral("pw1001");
constexpr int kHourMs = 3600 * 1000;
} // namespace

class TestSipEngineLoop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void postedWorkWakesTheLoop();
    void incomingDatagramWakesTheLoop();

private:
    KamailioServer m_server;
    std::unique_ptr<EngineFixture> m_engine;
};

void TestSipEngineLoop::initTestCase()
{
    m_server.addUser(kUser, kPassword);
    QVERIFY2(m_server.start(), qPrintable(m_server.describe()));
}

void TestSipEngineLoop::init()
{
    m_engine = std::make_unique<EngineFixture>();
    m_engine->setIdleWaitMs(kHourMs);
    m_engine->signIn(m_server, kUser, kPassword, QStringLiteral("user"));
    QVERIFY(m_engine->startEngine());
    // The challenge and the 200 OK arrive while the loop sleeps.
    QVERIFY(m_engine->waitForRegistration(LinphoneRegistrationOk));
}

void TestSipEngineLoop::cleanup()
{
    // Stopping wakes the loop as well; a missed wake would hang here for an hour.
    m_engine.reset();
}

void TestSipEngineLoop::postedWorkWakesTheLoop()
{
    std::atomic<bool> ran{false};
    m_engine->phone()->postToEngine([&ran] { ran = true; });
    QVERIFY(m_engine->waitFor([&] { return ran.load(); }));

    // A posted request: re-registration reaches the server and comes back registered.
    const int before = int(m_engine->registrations().size());
    m_engine->phone()->requestReRegister();
    QVERIFY(m_engine->waitForRegistration(LinphoneRegistrationOk, 10000, before));
}

void TestSipEngineLoop::incomingDatagramWakesTheLoop()
{
    SippPeer caller(QStringLiteral("uac_incoming_call.xml"));
    caller.setService(kUser);
    caller.setRemote(m_server.port());
    QVERIFY(caller.start());
    QVERIFY2(m_engine->waitForEvent(LinphoneCallStateIncomingReceived) >= 0, qPrintable(caller.describe()));

    m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(caller.waitForFinished(15000), qPrintable(caller.describe()));
    QCOMPARE(caller.trace().receivedStatusCodes().last(), 603);
    QVERIFY(m_engine->waitFor([&] { return m_engine->phone()->isIdle(); }));
}

QTEST_GUILESS_MAIN(TestSipEngineLoop)
#include "tst_sipengineloop.moc"
