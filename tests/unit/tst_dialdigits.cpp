/*
 * Checks DialDigits::lettersToDigits row by row: letters of either case become their keypad digit,
 * ASCII digits pass through, anything else is dropped and empty gives empty.
 */
#include "views/calls/dialdigits.h"

#include <QTest>

class TestDialDigits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lettersToDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits");
        // "03-1234" keeps 031234, then A, B and C give 2 and D gives 3: "0312342223".
        QTest::newRow("letters and hyphens") << QStringLiteral("03-1234-ABCD") << QStringLiteral("0312342223");
        QTest::newRow("lower case, all keys") << QStringLiteral("abc def ghi jkl mno pqrs tuv wxyz")
                                              << QStringLiteral("2223334445556667777888" "9999");
        QTest::newRow("symbols dropped") << QStringLiteral("+81 (90) *#1") << QStringLiteral("81901");
        // Full-width digits and letters are not ASCII, so nothing survives.
        QTest::newRow("full-width dropped") << QStringLiteral("０３Ａ") << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void lettersToDigits()
    {
        QFETCH(QString, text);
        QFETCH(QString, digits);
        QCOMPARE(DialDigits::lettersToDigits(text), digits);
    }
};

QTEST_MAIN(TestDialDigits)
#include "tst_dialdigits.moc"
