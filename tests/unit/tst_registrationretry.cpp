// When a failed registration is tried again: 1, 2, 4, 8, 16 s, then every 30 s; a failure reported
// while an attempt is pending does not move it; a success or a network change starts afresh.
#include "sip/registrationretry.h"

#include <QTest>

class TestRegistrationRetry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void delays_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<QList<int>>("delays");
        QTest::newRow("first") << 1 << QList<int>{1000};
        QTest::newRow("doubling") << 5 << QList<int>{1000, 2000, 4000, 8000, 16000};
        QTest::newRow("capped at 30 s")
            << 8 << QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
        QTest::newRow("a long outage stays at 30 s") << 40 << QList<int>{};
    }
    void delays()
    {
        QFETCH(int, failures);
        QFETCH(QList<int>, delays);
        RegistrationRetry retry;
        qint64 now = 0;
        QList<int> seen;
        for (int i = 0; i < failures; ++i) {
            const int delay = retry.failed(now);
            QCOMPARE(retry.msUntilDue(now), qint64(delay));
            QVERIFY(!retry.due(now + delay - 1));
            now += delay;
            QVERIFY(retry.due(now));
            retry.taken();
            QVERIFY(!retry.pending());
            seen << delay;
        }
        if (delays.isEmpty()) // only the tail matters
            QCOMPARE(seen.mid(5), QList<int>(failures - 5, RegistrationRetry::kLongestDelayMs));
        else
            QCOMPARE(seen, delays);
    }

    void repeatedFailureKeepsThePendingAttempt()
    {
        RegistrationRetry retry;
        QCOMPARE(retry.failed(100), 1000);
        QCOMPARE(retry.failed(150), 1000); // the stack's own second report of the same attempt
        QCOMPARE(retry.msUntilDue(150), qint64(950));
        QCOMPARE(retry.failures(), 1);
        retry.taken();
        QCOMPARE(retry.failed(1200), 2000);
    }

    void successStartsAfresh()
    {
        RegistrationRetry retry;
        for (int i = 0; i < 4; ++i) {
            retry.failed(0);
            retry.taken();
        }
        QCOMPARE(retry.failed(0), 16000);
        retry.reset();
        QVERIFY(!retry.pending());
        QCOMPARE(retry.msUntilDue(0), qint64(-1));
        QCOMPARE(retry.failed(0), 1000);
    }
};

QTEST_GUILESS_MAIN(TestRegistrationRetry)
#include "tst_registrationretry.moc"
