// A suspension told from the clocks: the time the machine has spent suspended (boot-time clock minus
// monotonic clock) grows by the length of the sleep; growth below the threshold is noise.
#include "sip/suspenddetector.h"

#include <QTest>

class TestSuspendDetector : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detects_data()
    {
        QTest::addColumn<QList<qint64>>("suspendedClock"); // readings after the construction's one
        QTest::addColumn<QList<qint64>>("reported");
        QTest::newRow("no sleep") << QList<qint64>{5, 5, 6} << QList<qint64>{0, 0, 0};
        QTest::newRow("noise below the threshold") << QList<qint64>{2999, 2999} << QList<qint64>{0, 0};
        QTest::newRow("a sleep of an hour")
            << QList<qint64>{5, 3600005, 3600005} << QList<qint64>{0, 3600000, 0};
        QTest::newRow("exactly the threshold") << QList<qint64>{3005} << QList<qint64>{3000};
        QTest::newRow("two sleeps") << QList<qint64>{10005, 10005, 70005} << QList<qint64>{10000, 0, 60000};
    }
    void detects()
    {
        QFETCH(QList<qint64>, suspendedClock);
        QFETCH(QList<qint64>, reported);
        QList<qint64> readings{5};
        readings << suspendedClock;
        int next = 0;
        SuspendDetector detector([&] { return readings.at(next++); });
        QList<qint64> seen;
        for (int i = 0; i < suspendedClock.size(); ++i)
            seen << detector.check();
        QCOMPARE(seen, reported);
    }

    // The system's reading: not negative, and it does not grow while the machine is awake.
    void systemClockAwake()
    {
        const qint64 first = SuspendDetector::systemSuspendedMs();
        QVERIFY(first >= 0);
        QTest::qWait(200);
        QVERIFY(qAbs(SuspendDetector::systemSuspendedMs() - first) < SuspendDetector::kThresholdMs);
        SuspendDetector detector;
        QCOMPARE(detector.check(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestSuspendDetector)
#include "tst_suspenddetector.moc"
