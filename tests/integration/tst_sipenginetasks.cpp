// The GUI side never waits for the engine: while the engine thread is held inside a task, every
// operation a screen uses returns at once, and its result arrives afterwards as a continuation on the
// calling thread. A continuation whose context object is gone is dropped; after the engine has ended,
// tasks complete with a default value and do not touch the core.

#include "enginefixture.h"
#include "kamailioserver.h"

#include <QtTest>

#include <functional>
#include <future>
#include <memory>

namespace {
const QString kUser = QStringLiteral("1001");
const QString kPassword = QStringLiteral("pw1001");

// Keeps the engine thread inside one task until released (or destroyed).
class EngineHold {
public:
    explicit EngineHold(SipPhone *phone)
    {
        std::shared_future<void> released = m_release.get_future().share();
        auto entered = std::make_shared<std::promise<void>>();
        std::future<void> inside = entered->get_future();
        phone->postToEngine([released, entered] {
            entered->set_value();
            released.wait();
        });
        inside.wait();
    }
    ~EngineHold() { release(); }
    void release()
    {
        if (!m_released) {
            m_release.set_value();
            m_released = true;
        }
    }

private:
    std::promise<void> m_release;
    bool m_released = false;
};
} // namespace

using Operation = std::function<QFuture<void>(SipPhone *)>;
Q_DECLARE_METATYPE(Operation)

class TestSipEngineTasks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void screenOperationsReturnWhileTheEngineIsBusy_data();
    void screenOperationsReturnWhileTheEngineIsBusy();
    void continuationRunsOnTheCallingThread();
    void continuationIsDroppedWithItsContext();
    void endedEngineGivesTheDefaultValue();

private:
    KamailioServer m_server;
    std::unique_ptr<EngineFixture> m_engine;
};

void TestSipEngineTasks::initTestCase()
{
    m_server.addUser(kUser, kPassword);
    QVERIFY2(m_server.start(), qPrintable(m_server.describe()));
}

void TestSipEngineTasks::init()
{
    m_engine = std::make_unique<EngineFixture>();
    m_engine->signIn(m_server, kUser, kPassword, QStringLiteral("user"));
    QVERIFY(m_engine->startEngine());
    QVERIFY(m_engine->waitForRegistration(LinphoneRegistrationOk));
}

void TestSipEngineTasks::cleanup()
{
    m_engine.reset();
}

void TestSipEngineTasks::screenOperationsReturnWhileTheEngineIsBusy_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("createAddress") << Operation([](SipPhone *p) { return QFuture<void>(p->createAddress(kUser)); });
    QTest::newRow("dial") << Operation([](SipPhone *p) { return p->dial(QStringLiteral("9999"), {}); });
    QTest::newRow("toggleMic") << Operation([](SipPhone *p) { return p->toggleMic(); });
    QTest::newRow("getAudioDevices") << Operation([](SipPhone *p) { return QFuture<void>(p->getAudioDevices()); });
    QTest::newRow("library version") << Operation([](SipPhone *p) {
        return QFuture<void>(p->runOnEngineAsync([] { return QString::fromLatin1(linphone_core_get_version()); }));
    });
}

void TestSipEngineTasks::screenOperationsReturnWhileTheEngineIsBusy()
{
    QFETCH(Operation, operation);
    SipPhone *phone = m_engine->phone();
    EngineHold hold(phone);
    // Were the operation to wait for the engine, it would never return: the engine is held above.
    QFuture<void> result = operation(phone);
    QVERIFY(!result.isFinished());
    hold.release();
    QVERIFY(m_engine->waitFor([&] { return result.isFinished(); }));
    QVERIFY(!result.isCanceled());
}

void TestSipEngineTasks::continuationRunsOnTheCallingThread()
{
    SipPhone *phone = m_engine->phone();
    QThread *ranOn = nullptr;
    QThread *continuedOn = nullptr;
    QObject context;
    phone->runOnEngineAsync([&ranOn] {
             ranOn = QThread::currentThread();
             return 42;
         })
        .then(&context, [&continuedOn](int answer) {
            if (answer == 42)
                continuedOn = QThread::currentThread();
        });
    QVERIFY(m_engine->waitFor([&] { return continuedOn != nullptr; }));
    QCOMPARE(ranOn, static_cast<QThread *>(phone));
    QCOMPARE(continuedOn, QThread::currentThread());
}

void TestSipEngineTasks::continuationIsDroppedWithItsContext()
{
    SipPhone *phone = m_engine->phone();
    bool continued = false;
    bool kept = false;
    auto context = std::make_unique<QObject>();
    QObject keeper;
    {
        EngineHold hold(phone);
        phone->runOnEngineAsync([] { return 1; }).then(context.get(), [&continued](int) { continued = true; });
        phone->runOnEngineAsync([] { return 2; }).then(&keeper, [&kept](int) { kept = true; });
        context.reset();
    }
    // The kept continuation was queued after the dropped one would have been.
    QVERIFY(m_engine->waitFor([&] { return kept; }));
    QCoreApplication::processEvents();
    QVERIFY(!continued);
}

void TestSipEngineTasks::endedEngineGivesTheDefaultValue()
{
    SipPhone *phone = m_engine->phone();
    phone->stopPhone();
    QVERIFY(phone->wait(30000));
    QCOMPARE(phone->phoneRunAble(), -1);
    bool ran = false;
    QFuture<QString> result = phone->runOnEngineAsync([&ran] {
        ran = true;
        return QStringLiteral("not run");
    });
    QVERIFY(result.isFinished());
    QCOMPARE(result.result(), QString());
    QVERIFY(!ran);
    QCOMPARE(phone->createAddress(kUser).result().uri, QString());
}

QTEST_GUILESS_MAIN(TestSipEngineTasks)
#include "tst_sipenginetasks.moc"
