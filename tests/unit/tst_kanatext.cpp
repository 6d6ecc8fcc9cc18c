/*
 * Table-driven checks of two KanaText helpers. katakanaToHiragana must shift only the katakana
 * from ァ to ヶ to their hiragana counterparts, leaving Latin text, the neighbours just outside that
 * range and the prolonged-sound mark unchanged. startsWithAscii must be true only when the first
 * character is printable ASCII, from space to tilde.
 */
#include "views/common/kanatext.h"

#include <QTest>

class TestKanaText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void katakanaToHiragana_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("word") << QStringLiteral("ヤマダ Taro") << QStringLiteral("やまだ Taro");
        QTest::newRow("range start ァ") << QStringLiteral("ァ") << QStringLiteral("ぁ");
        QTest::newRow("range end ヶ") << QStringLiteral("ヶ") << QStringLiteral("ゖ");
        // ゠ sits just below ァ and ヷ just above ヶ, so these two rows pin both range ends; an
        // off-by-one in either bound would convert them.
        QTest::newRow("before range ゠") << QStringLiteral("゠") << QStringLiteral("゠");
        QTest::newRow("after range ヷ") << QStringLiteral("ヷ") << QStringLiteral("ヷ");
        // ー lies outside the range, so it stays while the kana around it convert.
        QTest::newRow("prolonged mark") << QStringLiteral("ラーメン") << QStringLiteral("らーめん");
    }

    void katakanaToHiragana()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(KanaText::katakanaToHiragana(text), expected);
    }

    void startsWithAscii_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // A null QString has no first character, so the answer is false.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("space") << QStringLiteral(" a") << true;
        QTest::newRow("tilde") << QStringLiteral("~") << true;
        QTest::newRow("letter") << QStringLiteral("Abe") << true;
        // 0x1f and 0x7f lie just outside the printable range, so they must read as false even
        // though they are ASCII.
        QTest::newRow("control") << QStringLiteral("\x1f" "a") << false;
        QTest::newRow("delete") << QStringLiteral("\x7f") << false;
        // The full-width letter looks like ASCII but is outside it.
        QTest::newRow("full-width letter") << QStringLiteral("Ａbe") << false;
        QTest::newRow("kanji") << QStringLiteral("山田") << false;
    }

    void startsWithAscii()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(KanaText::startsWithAscii(text), expected);
    }
};

QTEST_MAIN(TestKanaText)
#include "tst_kanatext.moc"
