// A storm of INVITEs while a call is up: sipp sends VANTUAI_STORM_CALLS calls (default 200; 1 000 in
// scripts/storm), 20 at a time, straight to the engine's SIP port. Every one is refused with 486; the
// call in progress stays talking (its RTP keeps arriving) and ends with a BYE that the far end takes.
// Resident memory before and after the storm (after a warm-up) is printed; scripts/storm also sets
// VANTUAI_STORM_MAX_GROWTH_MIB to hold the growth to its bound.

#include "enginefixture.h"
#include "figures.h"
#include "kamailioserver.h"
#include "residentmemory.h"
#include "sipppeer.h"

#include <QtTest>

#include <linphone/core.h>

#include <memory>

namespace {
const QString kUser = QStringLiteral("1001");
const QString kPassword = QStringLiteral("pw1001");
constexpr int kAtATime = 20;
// The first refused calls grow the core's and the allocator's pools to their working size; the storm is
// measured after them.
constexpr int kWarmUpCalls = 200;

int stormCalls()
{
    bool ok = false;
    const int calls = qEnvironmentVariableIntValue("VANTUAI_STORM_CALLS", &ok);
    return ok && calls > 0 ? calls : 200;
}
} // namespace

class TestSipBusyStorm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void stormIsRefusedAndTheCallGoesOn();

private:
    // The number of calls the core still holds (the refused ones go once their transactions end).
    int coreCalls();
    // Sends `calls` INVITEs at the engine, kAtATime at a time; checks every one got 486.
    void storm(int calls, const QString &label);

    KamailioServer m_server;
    std::unique_ptr<EngineFixture> m_engine;
};

void TestSipBusyStorm::initTestCase()
{
    m_server.addUser(kUser, kPassword);
    QVERIFY2(m_server.start(), qPrintable(m_server.describe()));
    m_engine = std::make_unique<EngineFixture>();
    m_engine->signIn(m_server, kUser, kPassword, QStringLiteral("user"));
    QVERIFY(m_engine->startEngine());
    QVERIFY(m_engine->waitForRegistration(LinphoneRegistrationOk));
}

void TestSipBusyStorm::cleanupTestCase()
{
    m_engine.reset();
}

int TestSipBusyStorm::coreCalls()
{
    return m_engine->phone()->runOnEngine([this] { return linphone_core_get_calls_nb(m_engine->phone()->core()); });
}

void TestSipBusyStorm::storm(int calls, const QString &label)
{
    SippPeer storm(QStringLiteral("uac_incoming_call.xml"));
    storm.setService(kUser);
    storm.setRemote(m_engine->phone()->snapshot().sipPort);
    storm.setCalls(calls);
    storm.setPace(kAtATime, 200);
    storm.setTimeoutSeconds(60 + calls / 10);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(storm.start());
    // sipp runs on its own; the engine's signals still have to reach this thread meanwhile. The events
    // of the refused calls are not kept: the memory figures are the engine's.
    qsizetype events = 0;
    QVERIFY2(m_engine->waitFor(
                 [&] {
                     events += m_engine->events().size();
                     m_engine->forgetEvents();
                     return !storm.isRunning();
                 },
                 60000 + calls * 200),
             qPrintable(storm.describe()));
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(storm.exitCode() == 0, qPrintable(storm.describe()));
    const QList<int> codes = storm.trace().receivedStatusCodes();
    const qsizetype busy = codes.count(486);
    const qsizetype finals = std::count_if(codes.cbegin(), codes.cend(), [](int code) { return code >= 200; });
    figure("[storm] %s: %d INVITEs (%d at a time) in %lld ms, %lld answered 486, %lld other final answers, "
           "%lld call-update events",
           qPrintable(label), calls, kAtATime, elapsed, qlonglong(busy), qlonglong(finals - busy), qlonglong(events));
    QCOMPARE(int(busy), calls);
    QCOMPARE(int(finals), calls);
    // Only the call in progress is left in the core.
    QVERIFY(m_engine->waitFor([this] { return coreCalls() == 1; }, 30000));
}

void TestSipBusyStorm::stormIsRefusedAndTheCallGoesOn()
{
    // The call in progress, through the proxy, answered by the engine.
    SippPeer talker(QStringLiteral("uac_incoming_call.xml"));
    talker.setService(kUser);
    talker.setRemote(m_server.port());
    talker.setTimeoutSeconds(600);
    QVERIFY(talker.start());
    QVERIFY2(m_engine->waitForEvent(LinphoneCallStateIncomingReceived) >= 0, qPrintable(talker.describe()));
    m_engine->phone()->requestAccept();
    QVERIFY(m_engine->waitForEvent(LinphoneCallStateStreamsRunning) >= 0);
    QVERIFY(m_engine->waitFor([this] { return m_engine->rtpPacketsReceived() > 0; }));

    storm(kWarmUpCalls, QStringLiteral("warm-up"));
    if (QTest::currentTestFailed())
        return;
    const double before = residentMiB();
    const double heapBefore = heapInUseMiB();
    const double trimmedBefore = residentAfterTrimMiB();
    const int calls = stormCalls();
    storm(calls, QStringLiteral("storm"));
    if (QTest::currentTestFailed())
        return;
    const double after = residentMiB();
    const double heapAfter = heapInUseMiB();
    const double trimmedAfter = residentAfterTrimMiB();

    // The core keeps no log of the refused calls in memory (without it, every call grew the process).
    const int callLogs = m_engine->phone()->runOnEngine(
        [this] { return int(bctbx_list_size(linphone_core_get_call_logs(m_engine->phone()->core()))); });
    QCOMPARE(callLogs, 0);

    // The call in progress was not disturbed: still talking, media still arriving, the far end still
    // in its call.
    QCOMPARE(m_engine->phone()->currentCallHoldState(), 0);
    QVERIFY(talker.isRunning());
    const qint64 packets = m_engine->rtpPacketsReceived();
    QVERIFY(m_engine->waitFor([&] { return m_engine->rtpPacketsReceived() > packets; }));

    // It ends with a BYE that the far end answers.
    const int eventsBefore = int(m_engine->events().size());
    m_engine->phone()->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(talker.waitForFinished(20000), qPrintable(talker.describe()));
    QVERIFY2(talker.exitCode() == 0, qPrintable(talker.describe()));
    QVERIFY(!talker.trace().lastReceivedRequest(QStringLiteral("BYE")).text.isEmpty());
    QVERIFY(m_engine->waitForEvent(LinphoneCallStateReleased, 10000, eventsBefore) >= 0);
    QVERIFY(m_engine->waitFor([this] { return m_engine->phone()->isIdle(); }));

    figure("[storm] resident memory of the test process (engine inside): before %.2f MiB, after %.2f MiB, "
          "growth %+.2f MiB over %d refused calls",
          before, after, after - before, calls);
    figure("[storm] heap in use (malloc, all arenas): before %.2f MiB, after %.2f MiB, growth %+.2f MiB", heapBefore,
           heapAfter, heapAfter - heapBefore);
    figure("[storm] resident memory after returning the allocator's free memory (malloc_trim): before %.2f MiB, "
           "after %.2f MiB, growth %+.2f MiB",
           trimmedBefore, trimmedAfter, trimmedAfter - trimmedBefore);
    // The bound holds for what the process keeps, not for the allocator's cache of freed memory.
    bool bounded = false;
    const double bound = qEnvironmentVariable("VANTUAI_STORM_MAX_GROWTH_MIB").toDouble(&bounded);
    if (bounded)
        QVERIFY2(trimmedAfter - trimmedBefore <= bound,
                 qPrintable(QStringLiteral("grew %1 MiB").arg(trimmedAfter - trimmedBefore)));
}

QTEST_GUILESS_MAIN(TestSipBusyStorm)
#include "tst_sipbusystorm.moc"
