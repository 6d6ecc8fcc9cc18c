// The engine-thread check is live in the builds the tests use: reaching the SIP core or the call slots
// from another thread than the engine's ends the process with a message, so a test that does it fails.
// Each case runs in a child process of this test (the check ends the process it happens in).

#include "enginefixture.h"

#include <QtTest>

namespace {
// Set in the child's environment: which use of the engine the child makes.
const char *const kChildUse = "VANTUAI_ENGINE_THREAD_CHILD_USE";
const QByteArray kViolation = "SIP core used outside the engine thread";

// The child: starts an engine (no account needed) and makes one use of it; exit code 0 when it lived.
int runChild(const QByteArray &use)
{
    EngineFixture engine;
    if (!engine.startEngine())
        return 2;
    SipPhone *phone = engine.phone();
    if (use == "core-in-task")
        phone->runOnEngine([phone] { return linphone_core_get_calls_nb(phone->core()); });
    else if (use == "core-here")
        linphone_core_get_calls_nb(phone->core());
    else if (use == "slots-here")
        phone->callSlots();
    else
        return 3;
    engine.stopEngine();
    return 0;
}
} // namespace

class TestSipEngineThread : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wrongThreadEndsTheProcess_data();
    void wrongThreadEndsTheProcess();
};

void TestSipEngineThread::wrongThreadEndsTheProcess_data()
{
    QTest::addColumn<QByteArray>("use");
    QTest::addColumn<bool>("ends");

    QTest::newRow("core inside an engine task") << QByteArray("core-in-task") << false;
    QTest::newRow("core on the test thread") << QByteArray("core-here") << true;
    QTest::newRow("call slots on the test thread") << QByteArray("slots-here") << true;
}

void TestSipEngineThread::wrongThreadEndsTheProcess()
{
    QFETCH(QByteArray, use);
    QFETCH(bool, ends);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildUse), QString::fromLatin1(use));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray errors = child.readAllStandardError();
    if (ends) {
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(errors.contains(kViolation), errors.constData());
    } else {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, errors.constData());
        QVERIFY(!errors.contains(kViolation));
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray use = qgetenv(kChildUse);
    if (!use.isEmpty())
        return runChild(use);
    TestSipEngineThread test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sipenginethread.moc"
