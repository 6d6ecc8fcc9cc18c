/*
 * Checks that LinkCommand::parse turns a link string into a kind plus four text fields, with the
 * second argument supplied as the last-used outbound number. The table covers the tel, sip and
 * callto dial forms, the vantuai and redavuv call and reload commands, and strings that must give
 * None with every field empty. parse returns a plain value, so each row compares its fields as one
 * list in the order number, display name, organization, callout number.
 */
#include "app/linkcommand.h"

#include <QTest>

// Registering the enum as a metatype lets it be a QTest column and be compared through QTEST.
Q_DECLARE_METATYPE(LinkCommand::Kind)

class TestLinkCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LinkCommand::Kind>("kind");
        QTest::addColumn<QStringList>("fields"); // number, display name, organization, callout number
        using K = LinkCommand::Kind;
        // Separators are stripped from the number: 1-2-3 becomes 123, and two rows down
        // (03)1234-5678 becomes 0312345678.
        QTest::newRow("tel with hyphens") << "tel:1-2-3" << K::Dial << QStringList{"123", "", "", ""};
        QTest::newRow("sip with name and organization") << "sip:123:Reception:Sales" << K::Dial << QStringList{"123", "Reception", "Sales", ""};
        QTest::newRow("callto with brackets") << "callto:(03)1234-5678" << K::Dial << QStringList{"0312345678", "", "", ""};
        // Percent-encoded name and organization fields come back decoded, as the expected strings
        // show.
        QTest::newRow("percent-encoded Japanese name") << "sip:200:%E5%8F%97%E4%BB%98:%E5%96%B6%E6%A5%AD" << K::Dial
                                                       << QStringList{"200", "受付", "営業", ""};
        // An empty callout field falls back to the 0501112222 passed to parse below, while a named
        // one such as 456 is used instead.
        QTest::newRow("call uses last outbound") << "vantuai:call:123:::" << K::Call << QStringList{"123", "", "", "0501112222"};
        QTest::newRow("call names its outbound") << "vantuai:call:123:::456" << K::Call << QStringList{"123", "", "", "456"};
        QTest::newRow("call with name and organization") << "vantuai:call:0312345678:山田:総務部" << K::Call
                                                         << QStringList{"0312345678", "山田", "総務部", "0501112222"};
        QTest::newRow("old scheme name") << "redavuv:call:123" << K::Call << QStringList{"123", "", "", "0501112222"};
        // The expected fields show this string treated as a dial link, not a call command: call,
        // 123 and Hotel land in the number, name and organization slots.
        QTest::newRow("name containing tel is a dial link") << "vantuai:call:123:Hotel" << K::Dial << QStringList{"call", "123", "Hotel", ""};
        QTest::newRow("reload history, two slashes") << "vantuai://reload_history" << K::ReloadHistory << QStringList{"", "", "", ""};
        QTest::newRow("reload history, no slashes") << "vantuai:reload_history" << K::ReloadHistory << QStringList{"", "", "", ""};
        QTest::newRow("reload contacts") << "redavuv://reload_contacts" << K::ReloadContacts << QStringList{"", "", "", ""};
        QTest::newRow("unknown command") << "vantuai:format_disk" << K::None << QStringList{"", "", "", ""};
        QTest::newRow("other scheme") << "https://example.invalid/x" << K::None << QStringList{"", "", "", ""};
        QTest::newRow("empty") << "" << K::None << QStringList{"", "", "", ""};
        // A string that does not parse as a URL gives None rather than a partial command.
        QTest::newRow("invalid URL") << "vantuai://[call]:123" << K::None << QStringList{"", "", "", ""};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        const LinkCommand command = LinkCommand::parse(text, QStringLiteral("0501112222"));
        QTEST(command.kind, "kind");
        QCOMPARE(QStringList({command.number, command.displayName, command.organization, command.calloutNumber}), fields);
    }
};

QTEST_GUILESS_MAIN(TestLinkCommand)
#include "tst_linkcommand.moc"
