// What the detail pages' "devizo" links ask for: the host read as a part of the URL (the engine adds
// a slash before the query), the contact id of reload_contacts, and reload_all by the current tab.
#include "webpages/vantuschemehandler.h"

#include <QtTest>

using Action = VantuSchemeHandler::Action;
Q_DECLARE_METATYPE(Action)

class TstPageLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("tab");
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("id");

        // The tab column is the current tab index handed to read; -1 stands for no main screen, as
        // the row name says.
        QTest::newRow("history") << "devizo://reload_history" << 0 << Action::ReloadHistory << -1;
        QTest::newRow("contacts with id, engine form") << "devizo://reload_contacts/?id=12" << 1 << Action::ReloadContacts << 12;
        // Both forms give id 12, so the query is found whether or not a slash comes before it.
        QTest::newRow("contacts with id, page form") << "devizo://reload_contacts?id=12" << 1 << Action::ReloadContacts << 12;
        QTest::newRow("contacts without id") << "devizo://reload_contacts/" << 0 << Action::ReloadContacts << -1;
        // The id must be a whole decimal number: 12a and 0x1F leave contactId at -1 while the
        // action still stands.
        QTest::newRow("id not a number") << "devizo://reload_contacts/?id=12a" << 0 << Action::ReloadContacts << -1;
        QTest::newRow("id is hexadecimal") << "devizo://reload_contacts/?id=0x1F" << 0 << Action::ReloadContacts << -1;
        // A percent-encoded host still matches reload_history, so the host is compared in decoded
        // form.
        QTest::newRow("percent-encoded host") << "devizo://reload%5Fhistory/" << 2 << Action::ReloadHistory << -1;
        // reload_all follows the tab: 0 gives ReloadContacts with its id, 1 gives ReloadHistory,
        // and 2 or -1 give None.
        QTest::newRow("all on the address book") << "devizo://reload_all/?id=7" << 0 << Action::ReloadContacts << 7;
        QTest::newRow("all on the history") << "devizo://reload_all" << 1 << Action::ReloadHistory << -1;
        QTest::newRow("all on the settings") << "devizo://reload_all" << 2 << Action::None << -1;
        QTest::newRow("all without main screen") << "devizo://reload_all" << -1 << Action::None << -1;
        QTest::newRow("unknown host") << "devizo://reload_everything" << 1 << Action::None << -1;
        // Without the two slashes the name is a path rather than a host, and only the host is
        // read.
        QTest::newRow("host only as path") << "devizo:reload_history" << 1 << Action::None << -1;
    }
    void read()
    {
        QFETCH(QString, url);
        QFETCH(int, tab);
        QFETCH(Action, action);
        QFETCH(int, id);
        const VantuSchemeHandler::Request request = VantuSchemeHandler::read(QUrl(url), tab);
        QCOMPARE(request.action, action);
        QCOMPARE(request.contactId, id);
    }
};

QTEST_GUILESS_MAIN(TstPageLinks)
#include "tst_pagelinks.moc"
