/*
 * Checks two PartyText helpers on SIP addresses and one on long text. addressDisplayName and
 * addressUserName read the same address: the quoted or bare name before the angle brackets, and
 * the user part of the sip or sips URI. Anonymous values are replaced by the withheld text, and
 * unusable input gives a fixed fallback name and an empty user. shownPartyText keeps text up to 64
 * characters and cuts longer text to 63 plus one marker character.
 */
#include "sip/partytext.h"

#include <QTest>

class TestPartyText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addressNames_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("userName");

        // Shared expected value for every withheld row.
        const QString withheld = QStringLiteral("非通知設定");
        QTest::newRow("quoted name") << QStringLiteral("\"山田 太郎\" <sip:1001@pbx.example>")
                                     << QStringLiteral("山田 太郎") << QStringLiteral("1001");
        QTest::newRow("bare name, sips, params") << QStringLiteral("Bob <sips:2002@pbx.example;transport=tls>")
                                                 << QStringLiteral("Bob") << QStringLiteral("2002");
        // Backslash escapes inside the quotes are undone, and the <c> inside them belongs to the
        // name, not the address.
        QTest::newRow("escaped quote") << QStringLiteral("\"a \\\"b\\\" <c>\" <sip:3003@h>")
                                       << QStringLiteral("a \"b\" <c>") << QStringLiteral("3003");
        QTest::newRow("anonymous both") << QStringLiteral("\"Anonymous\" <sip:anonymous@anonymous.invalid>")
                                        << withheld << withheld;
        // A name beginning with ANONYMOUS in capitals is withheld too, so the match ignores case
        // and does not need the whole name to be that word.
        QTest::newRow("anonymous name only") << QStringLiteral("\"ANONYMOUS caller\" <sip:0312345678@h>")
                                             << withheld << QStringLiteral("0312345678");
        // Without a display name the user part is shown as it is, even when withheld.
        QTest::newRow("anonymous user only") << QStringLiteral("<sip:AnonYmous@h>") << QStringLiteral("AnonYmous")
                                             << withheld;
        // A name equal to the number is kept as given.
        QTest::newRow("display equal to number") << QStringLiteral("\"0312345678\" <sip:0312345678@h>")
                                                 << QStringLiteral("0312345678") << QStringLiteral("0312345678");
        // With no name, the user part stands in for it; host and port are ignored.
        QTest::newRow("no display name") << QStringLiteral("sip:1001@pbx.example:5060") << QStringLiteral("1001")
                                         << QStringLiteral("1001");
        // An empty quoted name counts as no name, and the scheme is also matched in upper case.
        QTest::newRow("empty quoted name") << QStringLiteral("\"\" <SIP:4004@h>") << QStringLiteral("4004")
                                           << QStringLiteral("4004");
        // The password after the colon is dropped and the user part is percent-decoded: %2B8190
        // becomes +8190.
        QTest::newRow("password, escaped user") << QStringLiteral("sip:%2B8190:pw@h") << QStringLiteral("+8190")
                                                << QStringLiteral("+8190");
        // With no user part, or with a scheme other than sip, the display name falls back to the
        // fixed text and the user name is empty.
        QTest::newRow("no user part") << QStringLiteral("sip:pbx.example") << QStringLiteral("不明") << QString();
        QTest::newRow("not sip") << QStringLiteral("tel:0312345678") << QStringLiteral("不明") << QString();
        QTest::newRow("nothing") << QString() << QStringLiteral("不明") << QString();
    }

    void addressNames()
    {
        QFETCH(QString, address);
        QFETCH(QString, displayName);
        QFETCH(QString, userName);
        QCOMPARE(PartyText::addressDisplayName(address), displayName);
        QCOMPARE(PartyText::addressUserName(address), userName);
    }

    void shownPartyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString kanji64 = QString(64, QChar(0x5C71));
        QTest::newRow("short") << QStringLiteral("山田 太郎") << QStringLiteral("山田 太郎");
        QTest::newRow("exactly the limit") << kanji64 << kanji64;
        // Going one over keeps 63 characters and appends the marker, so 65 characters in give 63 +
        // 1 out.
        QTest::newRow("one more is cut") << kanji64 + QStringLiteral("田") << QString(63, QChar(0x5C71)) + QChar(0x2026);
        // Text far beyond the limit gives the same 64-character result.
        QTest::newRow("thousands of characters") << QString(4000, QLatin1Char('a')) << QString(63, QLatin1Char('a')) + QChar(0x2026);
        // A character outside the BMP across the cut stays whole (no lone surrogate).
        const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x9E");
        // 62 a's, the pair and bbb exceed the limit; a cut at 63 would leave half the pair, so the
        // whole pair goes and the result is 62 a's plus the marker.
        QTest::newRow("surrogate pair at the cut")
            << QString(62, QLatin1Char('a')) + emoji + QStringLiteral("bbb") << QString(62, QLatin1Char('a')) + QChar(0x2026);
    }

    void shownPartyText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(PartyText::shownPartyText(text), shown);
    }
};

QTEST_MAIN(TestPartyText)
#include "tst_partytext.moc"
