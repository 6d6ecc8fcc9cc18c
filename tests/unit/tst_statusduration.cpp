/*
 * Checks that StatusDuration::durationToMinutes turns Japanese duration text (分 minutes, 時間 hours,
 * 日 day) into a minute count returned as a QString, and that text lacking a number or a unit gives
 * "0".
 */
#include "views/calls/statusduration.h"

#include <QTest>

class TestStatusDuration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void durationToMinutes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("minutes") << QStringLiteral("30分") << QStringLiteral("30");
        // The hours unit is multiplied out: 8 × 60 gives "480"; one day likewise gives 1 × 1440.
        QTest::newRow("hours") << QStringLiteral("8時間") << QStringLiteral("480");
        QTest::newRow("day") << QStringLiteral("1日") << QStringLiteral("1440");
        QTest::newRow("no digits") << QStringLiteral("分") << QStringLiteral("0");
        QTest::newRow("no unit") << QStringLiteral("30") << QStringLiteral("0");
        QTest::newRow("hours and minutes") << QStringLiteral("1時間30分") << QStringLiteral("1");
        QTest::newRow("empty") << QString() << QStringLiteral("0");
    }

    void durationToMinutes()
    {
        QFETCH(QString, text);
        QFETCH(QString, minutes);
        // Both sides are compared as strings, so the function returns text such as "480", and a
        // null input yields "0" rather than an empty string.
        QCOMPARE(StatusDuration::durationToMinutes(text), minutes);
    }
};

QTEST_MAIN(TestStatusDuration)
#include "tst_statusduration.moc"
