// The address book on the running program against the stand-in and kamailio: the directory loaded
// at sign-in (every page once), the company's rows, typing a search, the department box, failure with
// retry, the empty directory, the reload link from a second start, selecting a contact, the add
// button; screenshots in both schemes.
#include "accountrequests.h"
#include "mainwindowbench.h"
#include "quickitems.h"
#include "screenshots.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "app/server.h"
#include "platform/themesource.h"
#include "session/directory.h"
#include "storage/settingkeys.h"
#include "views/common/addresslistmodel.h"
#include "views/common/emptyerrorview.h"
#include "views/common/kanatext.h"
#include "views/common/stringlistmodel.h"
#include "views/main/addressview.h"
#include "views/main/loginview.h"
#include "views/main/mainframe.h"
#include "webpages/addressdetailview.h"

#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QQuickItem>
#include <QSignalSpy>
#include <QSplitter>
#include <QtTest>

namespace {
const QString kDirectoryPath = QStringLiteral("/api/mobile/getDirectories");
}

class TstAddressBook : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;

    MainFrame *frame() const { return m_bench.window()->mainFrame(); }
    AddressView *view() const { return frame() ? frame()->addressView() : nullptr; }
    SettingData *settings() const { return m_bench.window()->settingData(); }
    Directory *directory() const { return m_bench.window()->directory(); }
    QVariant prop(const char *name) const { return view()->rootObject()->property(name); }
    AddressListModel *contacts() const { return view()->contacts(); }

    QList<AddressRowPtr> rows() const
    {
        QList<AddressRowPtr> all;
        for (int i = 0; i < contacts()->rowCount(); ++i)
            all << contacts()->rowAt(i);
        return all;
    }
    QStringList departmentRows() const
    {
        QStringList names;
        for (int i = 0; i < view()->departments()->rowCount(); ++i)
            names << view()->departments()->nameAt(i);
        return names;
    }
    // The getDirectories pages asked for since request number `from`, in page order (after the first,
    // pages go out together and may reach the server in any order).
    QStringList pagesAsked(int from)
    {
        QStringList pages;
        for (const LoggedRequest &request : m_bench.standin().requests(from)) {
            if (request.path == kDirectoryPath)
                pages << QJsonDocument::fromJson(request.body.toUtf8()).object().value("page").toString();
        }
        std::stable_sort(pages.begin(), pages.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        return pages;
    }
    // Waits for the end of the load that the last action started (a refresh of the shown directory
    // keeps the state Loaded while it runs).
    bool waitForLoadEnd()
    {
        return QTest::qWaitFor([this] { return !directory()->busy(); }, 20000)
            && QTest::qWaitFor([this] { return !prop("showprogressBar").toBool(); }, 5000);
    }
    // The floating button's reload, as a user reaches it.
    void pressReload()
    {
        QVERIFY(QuickItems::click(view(), "floatButton"));
        QTRY_VERIFY(QuickItems::isShown(view(), "reloadButton"));
        QVERIFY(QuickItems::click(view(), "reloadButton"));
        QVERIFY(!QuickItems::isShown(view(), "reloadButton"));
    }
    void reloadCompany(int count)
    {
        m_bench.standin().control(QStringLiteral("directory"), {{"count", count}});
        pressReload();
        QVERIFY(waitForLoadEnd());
        QCOMPARE(directory()->state(), Directory::State::Loaded);
        QCOMPARE(contacts()->rowCount(), count);
    }
    void type(const QString &text)
    {
        QQuickItem *field = QuickItems::find(view(), "searchText");
        QVERIFY(field);
        field->setProperty("text", QString());
        QApplication::setActiveWindow(m_bench.window());
        field->forceActiveFocus();
        // One committed character at a time, as an input method hands over kana and letters.
        for (const QChar c : text) {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(view(), &commit);
        }
        QCOMPARE(field->property("text").toString(), text);
    }
    // The text the department box shows.
    QString shownDepartment() const
    {
        QObject *box = QuickItems::find(view(), "departBox");
        auto *content = box ? box->property("contentItem").value<QQuickItem *>() : nullptr;
        return content ? content->property("text").toString() : QStringLiteral("(no box)");
    }
    QWidget *rightPane() const { return frame()->splitter()->widget(1); }
    bool rightPaneIsBlank() const { return !qobject_cast<AddressDetailView *>(rightPane()); }
    void screenshot(const QString &name)
    {
        m_bench.window()->resize(800, 560);
        QTest::qWait(200); // the documents draw on their next frame
        QVERIFY(Screenshots::save(m_bench.window(), name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_bench.startAtSignIn(&error), qPrintable(error));
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("loginview"));
    }

    void cleanupTestCase()
    {
        m_bench.closeWindow();
        ThemeSource::setOverride(std::nullopt);
    }

    // 45 entries, 20 a page: the sign-in loads pages 1, 2 and 3 once each, with one result.
    void signInLoadsEveryPageOnce()
    {
        m_bench.standin().control(QStringLiteral("directory"), {{"count", 45}});
        auto *login = qobject_cast<LoginView *>(m_bench.window()->currentScreen());
        QVERIFY(login);
        QuickItems::find(login, "emailText")->setProperty("text", QStringLiteral("demo@vantuai.example"));
        QuickItems::find(login, "pwText")->setProperty("text", QStringLiteral("password"));
        QSignalSpy results(settings(), &SettingData::signal_get_address_result);
        const int from = m_bench.standin().requestCount();
        QVERIFY(QuickItems::click(login, "loginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_bench.window()->screenName(), QStringLiteral("MainFram"), 15000);
        QVERIFY(view());
        QVERIFY(waitForLoadEnd());
        // Nothing more follows: a further page would be under way at once.
        QCOMPARE(accountRequestsInFlight(settings(), kDirectoryPath), 0);
        QCOMPARE(pagesAsked(from), QStringList({"1", "2", "3"}));
        QCOMPARE(results.size(), 1);
        QCOMPARE(directory()->state(), Directory::State::Loaded);
        QCOMPARE(contacts()->rowCount(), 45);
        QVERIFY(QuickItems::isShown(view(), "listView"));
        QVERIFY(!QuickItems::isShown(view(), "errorArea"));
        QCOMPARE(prop("comboBoxIdx").toInt(), 0);
        QCOMPARE(departmentRows().mid(0, 3), QStringList({"全て", "社外", "社内"}));

        // Back on the tab: the held directory, no new request.
        const int again = m_bench.standin().requestCount();
        frame()->showHistoryList();
        frame()->showAddressList();
        QCOMPARE(contacts()->rowCount(), 45);
        QCOMPARE(accountRequestsInFlight(settings(), kDirectoryPath), 0);
        QCOMPARE(pagesAsked(again), QStringList());
    }

    // The stand-in's company as listed: 山田太郎 under ヤ, readings with ガ..ゴ under カ, Smith under S,
    // ASCII headings before the kana rows.
    void companyRowsAndSections()
    {
        reloadCompany(300);
        const QList<AddressRowPtr> all = rows();
        const int yamada = contacts()->findRow(1, true);
        QVERIFY(yamada >= 0);
        QCOMPARE(all.at(yamada)->name, QStringLiteral("山田太郎"));
        QCOMPARE(all.at(yamada)->sec, QStringLiteral("ヤ"));
        int voiced = 0;
        int smiths = 0;
        QStringList headings;
        for (const AddressRowPtr &row : all) {
            if (!row->nameKana.isEmpty() && QStringLiteral("ガギグゲゴ").contains(row->nameKana.at(0)) && !KanaText::startsWithAscii(row->plainName)) {
                QCOMPARE(row->sec, QStringLiteral("カ"));
                ++voiced;
            }
            if (row->plainName.startsWith(QStringLiteral("Smith"))) {
                QCOMPARE(row->sec, QStringLiteral("S"));
                ++smiths;
            }
            if (headings.isEmpty() || headings.last() != row->sec)
                headings << row->sec;
        }
        QVERIFY(voiced > 0);
        QVERIFY(smiths > 0);
        // Each heading once, in code-unit order: ASCII first, then ア ... ワ.
        QStringList sorted = headings;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(headings, sorted);
        QCOMPARE(QSet<QString>(headings.begin(), headings.end()).size(), headings.size());
        QVERIFY(headings.first().at(0).unicode() < 0x80);
        QCOMPARE(headings.last(), QStringLiteral("ワ"));
    }

    // Typed into the field: hiragana finds readings, a department part finds every entry of those
    // departments, another case filters without highlight.
    void searchAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("hiragana reading") << "やまだ" << false;
        QTest::newRow("department part") << "営業" << false;
        QTest::newRow("name, highlighted") << "山" << true;
        QTest::newRow("other case") << "smITH" << false;
    }
    void searchAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(bool, highlighted);
        // A selected contact is forgotten by typing.
        view()->slot_didselect_row_at(1, QStringLiteral("山田太郎"), true);
        QVERIFY(!rightPaneIsBlank());
        type(text);
        QCOMPARE(view()->searchText(), text);
        QCOMPARE(view()->selectedId(), -1);
        QCOMPARE(prop("curID").toInt(), -1);
        QVERIFY(rightPaneIsBlank());

        // Every entry of the loaded directory that holds the text somewhere, and only those.
        QSet<QString> expected;
        for (const DirectoryEntry &e : directory()->entries()) {
            const QString hiragana = KanaText::katakanaToHiragana(e.familyNameKana + QLatin1Char('|') + e.givenNameKana);
            const QString fields = e.familyName + '|' + e.familyNameKana + '|' + hiragana + '|' + e.givenName + '|'
                                 + e.givenNameKana + '|' + e.sublabel;
            if (fields.contains(text, Qt::CaseInsensitive))
                expected << e.category + QString::number(e.id);
        }
        QSet<QString> got;
        int marked = 0;
        for (int i = 0; i < contacts()->rowCount(); ++i) {
            const AddressRowPtr row = contacts()->rowAt(i);
            got << (row->isStaff ? QStringLiteral("staffs") : QStringLiteral("contacts")) + QString::number(row->id);
            marked += contacts()->nameAt(i).contains(QStringLiteral("<font color=\"#5A52CD\">"));
        }
        QVERIFY(!expected.isEmpty());
        QCOMPARE(got, expected);
        QCOMPARE(marked > 0, highlighted);
        if (text == QLatin1String("営業")) {
            QSet<QString> departments;
            for (const AddressRowPtr &row : rows())
                departments << row->depart;
            QVERIFY(departments.contains(QStringLiteral("営業部")));
            QVERIFY(departments.contains(QStringLiteral("営業企画部")));
        }
        type(QString());
        QCOMPARE(contacts()->rowCount(), 300);
    }

    // The box lists 全て, 社外, 社内 and the staff departments; choosing a row filters.
    void departmentBox_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("keeps");
        QTest::newRow("outside contacts") << "社外" << "contacts";
        QTest::newRow("staff") << "社内" << "staffs";
        QTest::newRow("one department") << "  営業部" << "営業部";
        QTest::newRow("all") << "全て" << "";
    }
    void departmentBox()
    {
        QFETCH(QString, row);
        QFETCH(QString, keeps);
        const int index = int(departmentRows().indexOf(row));
        QVERIFY2(index >= 0, qPrintable(departmentRows().join(',')));
        QVERIFY(QuickItems::click(view(), "departBox"));
        QTRY_VERIFY(QuickItems::isShown(view(), "departList"));
        // The pop-up opens at the current row; the one to choose is scrolled into its view first.
        QMetaObject::invokeMethod(QuickItems::find(view(), "departList"), "positionViewAtIndex", Q_ARG(int, index),
                                  Q_ARG(int, 0));
        QTRY_VERIFY(QuickItems::isShown(view(), QStringLiteral("departRow%1").arg(index)));
        QVERIFY(QuickItems::click(view(), QStringLiteral("departRow%1").arg(index)));
        QTRY_COMPARE(view()->categoryText(), row.trimmed());
        QCOMPARE(prop("comboBoxIdx").toInt(), index);

        int expected = 0;
        for (const DirectoryEntry &e : directory()->entries())
            expected += keeps.isEmpty() || e.category == keeps || e.sublabel == keeps;
        QCOMPARE(contacts()->rowCount(), expected);
        for (const AddressRowPtr &r : rows()) {
            if (keeps == QLatin1String("contacts") || keeps == QLatin1String("staffs"))
                QCOMPARE(r->isStaff, keeps == QLatin1String("staffs"));
            else if (!keeps.isEmpty())
                QCOMPARE(r->depart, keeps);
        }
    }

    // A department whose name lies inside an earlier row gets no row; contacts' companies none at all.
    // The chosen department keeps its row across a reload.
    void departmentRowsAndContainment()
    {
        const auto staff = [](int id, const QString &department) {
            DirectoryEntry e;
            e.id = id;
            e.familyName = QStringLiteral("社員");
            e.familyNameKana = QStringLiteral("シャイン");
            e.sublabel = department;
            e.category = QStringLiteral("staffs");
            return e;
        };
        DirectoryEntry contact = staff(9, QStringLiteral("株式会社営業"));
        contact.category = QStringLiteral("contacts");
        const DirectoryEntryList entries{staff(1, "営業部第一課"), staff(2, "営業部"), staff(3, "総務"), staff(4, "社"),
                                         contact, staff(5, "総務部"), staff(6, "営業部")};
        Q_EMIT settings()->signal_get_address_result(entries, SettingData::Loaded); // as a load ends
        frame()->showAddressList();
        QCOMPARE(departmentRows(),
                 QStringList({"全て", "社外", "社内", "  営業部第一課", "  総務", "  総務部"}));
        view()->slot_combox_changedValue(5);
        QCOMPARE(contacts()->rowCount(), 1);
        frame()->showHistoryList();
        frame()->showAddressList();
        QCOMPARE(prop("comboBoxIdx").toInt(), 5);
        QCOMPARE(view()->categoryText(), QStringLiteral("総務部"));
        QTRY_COMPARE(shownDepartment(), QStringLiteral("  総務部"));
        // A directory loaded afresh (the reload link, a reload) keeps the row shown.
        Q_EMIT settings()->signal_get_address_result(entries, SettingData::Loaded);
        QCOMPARE(prop("comboBoxIdx").toInt(), 5);
        QTRY_COMPARE(shownDepartment(), QStringLiteral("  総務部"));
        // A department inside an earlier row is still chosen by its exact name.
        view()->slot_combox_changedValue(0);
        reloadCompany(300);
    }

    // A failed reload shows the failure text and 再試行, also when some pages arrived, and leaves the
    // directory held before it in place (the dialer still names its numbers); 再試行 reloads.
    void failureShowsRetry_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("first page fails") << QJsonObject{{"skip", 0}};
        QTest::newRow("second page fails") << QJsonObject{{"skip", 1}};
        QTest::newRow("one page fails twice") << QJsonObject{{"page", 4}, {"count", 2}};
    }
    void failureShowsRetry()
    {
        QFETCH(QJsonObject, fault);
        QVERIFY(directory()->loadedWithEntries());
        const DirectoryEntryList before = directory()->entries();
        const int failing = m_bench.standin().requestCount();
        QVERIFY(m_bench.standin().setFault(kDirectoryPath, QStringLiteral("http500"), fault));
        pressReload();
        // The list stays while the reload runs.
        QVERIFY(QuickItems::isShown(view(), "listView"));
        QVERIFY(waitForLoadEnd());
        QCOMPARE(directory()->state(), Directory::State::LoadFailed);
        if (fault.contains("page"))
            QCOMPARE(pagesAsked(failing).count(QStringLiteral("4")), 2);
        QCOMPARE(directory()->entries().size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            QCOMPARE(directory()->entries().at(i).id, before.at(i).id);
        QVERIFY(directory()->entryWithNumber(QStringLiteral("1001")));
        QCOMPARE(prop("err_string").toString(), EmptyErrorView::kFailureText);
        QVERIFY(QuickItems::isShown(view(), "errorArea"));
        QVERIFY(QuickItems::isShown(view(), "retryButton"));
        QVERIFY(!QuickItems::isShown(view(), "listView"));
        QVERIFY(!QuickItems::isShown(view(), "floatButton"));
        QCOMPARE(prop("comboBoxIdx").toInt(), -1);
        QVERIFY(!QuickItems::find(view(), "departBox")->isEnabled());
        if (fault.value("skip") == QJsonValue(0))
            screenshot(QStringLiteral("addressbook_failure_light"));

        m_bench.standin().control(QStringLiteral("clear-faults"));
        const int from = m_bench.standin().requestCount();
        QVERIFY(QuickItems::click(view(), "retryButton"));
        QVERIFY(waitForLoadEnd());
        QCOMPARE(pagesAsked(from).value(0), QStringLiteral("1"));
        QCOMPARE(directory()->state(), Directory::State::Loaded);
        QCOMPARE(prop("err_string").toString(), QString());
        QCOMPARE(contacts()->rowCount(), 300);
        QVERIFY(QuickItems::isShown(view(), "listView"));
        QCOMPARE(prop("comboBoxIdx").toInt(), 0);
    }

    void emptyDirectory()
    {
        m_bench.standin().control(QStringLiteral("directory"), {{"count", 0}});
        pressReload();
        QVERIFY(waitForLoadEnd());
        QCOMPARE(directory()->state(), Directory::State::Loaded);
        QCOMPARE(prop("err_title").toString(), QStringLiteral("電話帳の登録がありません。"));
        QVERIFY(QuickItems::isShown(view(), "errorArea"));
        QVERIFY(!QuickItems::isShown(view(), "listView"));
        QCOMPARE(contacts()->rowCount(), 0);
        QCOMPARE(view()->departments()->rowCount(), 0);
        screenshot(QStringLiteral("addressbook_empty_light"));
        m_bench.standin().control(QStringLiteral("directory"), {{"count", 300}});
        QVERIFY(QuickItems::click(view(), "retryButton"));
        QVERIFY(waitForLoadEnd());
        QCOMPARE(contacts()->rowCount(), 300);
    }

    // A second start hands over the reload link: the directory is loaded again and nothing is selected.
    void reloadLinkFromSecondStart()
    {
        Server server(QStringLiteral("vantuai-addressbook-test-%1").arg(QCoreApplication::applicationPid()),
                      m_bench.window());
        QVERIFY(server.isListening());
        view()->slot_didselect_row_at(1, QStringLiteral("山田太郎"), true);
        m_bench.standin().control(QStringLiteral("directory"), {{"count", 45}});
        const int from = m_bench.standin().requestCount();

        QLocalSocket second;
        second.connectToServer(QStringLiteral("vantuai-addressbook-test-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(second.waitForConnected(5000));
        second.write("vantuai://reload_contacts");
        second.flush();
        QTRY_VERIFY_WITH_TIMEOUT(second.bytesAvailable() >= 2, 10000);
        QCOMPARE(second.readAll(), QByteArray("OK"));
        QTRY_VERIFY_WITH_TIMEOUT(!pagesAsked(from).isEmpty(), 10000);
        QVERIFY(waitForLoadEnd());
        QCOMPARE(pagesAsked(from), QStringList({"1", "2", "3"}));
        QCOMPARE(contacts()->rowCount(), 45);
        QCOMPARE(view()->selectedId(), -1);
        QCOMPARE(prop("curID").toInt(), -1);
        QVERIFY(rightPaneIsBlank());
    }

    // The reload with an id (the detail pages' form) selects that contact once loaded and shows it.
    void reloadSelectsTheContact()
    {
        m_bench.standin().control(QStringLiteral("directory"), {{"count", 300}});
        Q_EMIT m_bench.window()->signal_reload_contacts(12, false);
        QVERIFY(waitForLoadEnd());
        QCOMPARE(contacts()->rowCount(), 300);
        QCOMPARE(prop("curID").toInt(), 12);
        const int row = contacts()->findRow(12, false);
        QVERIFY(row >= 0);
        auto *detail = qobject_cast<AddressDetailView *>(rightPane());
        QVERIFY(detail);
        QCOMPARE(detail->itemId(), 12);
        QCOMPARE(detail->isStaff(), false);
        // The list was moved to the row: its delegate exists and lies inside the list's area.
        QQuickItem *list = QuickItems::find(view(), "listView");
        QTRY_VERIFY(QuickItems::find(view(), QStringLiteral("contactRow%1").arg(row)));
        QQuickItem *item = QuickItems::find(view(), QStringLiteral("contactRow%1").arg(row));
        const QPointF top = item->mapToItem(list, QPointF(0, 0));
        QVERIFY2(top.y() >= 0 && top.y() + item->height() <= list->height() + 1, qPrintable(QString::number(top.y())));

        // A click on another row selects it.
        const int other = row + 1;
        QVERIFY(QuickItems::click(view(), QStringLiteral("contactRow%1").arg(other)));
        QCOMPARE(prop("curID").toInt(), contacts()->rowAt(other)->id);
        QCOMPARE(detail->itemId(), contacts()->rowAt(other)->id);
        QCOMPARE(detail->isStaff(), contacts()->rowAt(other)->isStaff);
    }

    // The right pane belongs to the list shown. A directory load that ends while the history or the
    // settings are shown (here the detail pages' reload link with a contact) leaves their page there;
    // back on the address book, the contact is selected and shown.
    void detailPaneStaysWithTheListShown_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("history") << int(MainFrame::HistoryTab);
        QTest::newRow("settings") << int(MainFrame::SettingTab);
    }
    void detailPaneStaysWithTheListShown()
    {
        QFETCH(int, tab);
        view()->slot_didselect_row_at(1, QStringLiteral("山田太郎"), true);
        QVERIFY(!rightPaneIsBlank());
        if (tab == MainFrame::HistoryTab) {
            frame()->showHistoryList();
        } else {
            frame()->showSettingList();
            frame()->showAboutPage();
        }
        QWidget *shown = rightPane();
        QVERIFY(rightPaneIsBlank());

        m_bench.window()->reloadContactsFromPage(12, false);
        QTRY_VERIFY_WITH_TIMEOUT(accountRequestsInFlight(settings(), kDirectoryPath) > 0, 10000);
        QVERIFY(waitForLoadEnd());
        QCOMPARE(accountRequestsInFlight(settings(), kDirectoryPath), 0);
        QCOMPARE(rightPane(), shown);
        QVERIFY(rightPaneIsBlank());

        frame()->showAddressList();
        QCOMPARE(prop("curID").toInt(), 12);
        auto *detail = qobject_cast<AddressDetailView *>(rightPane());
        QVERIFY(detail);
        QCOMPARE(detail->itemId(), 12);
    }

    // The add button opens the new-contact page (id 0) and no row is highlighted.
    void addButtonOpensNewContact()
    {
        QVERIFY(QuickItems::click(view(), "floatButton"));
        QTRY_VERIFY(QuickItems::isShown(view(), "addButton"));
        QVERIFY(QuickItems::click(view(), "addButton"));
        QCOMPARE(prop("curID").toInt(), 0);
        QCOMPARE(contacts()->findRow(0, false), -1);
        auto *detail = qobject_cast<AddressDetailView *>(rightPane());
        QVERIFY(detail);
        QCOMPARE(detail->itemId(), 0);
        QCOMPARE(detail->isStaff(), false);
        QVERIFY(!QuickItems::isShown(view(), "addButton"));
    }

    void screenshots_data()
    {
        Screenshots::addSchemeRows();
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        const QString scheme = Screenshots::schemeName(dark);
        Screenshots::setTheme(m_bench.window(), dark);
        QCOMPARE(prop("darkMode").toBool(), dark);
        type(QString());
        view()->rootObject()->setProperty("curID", -1);
        QMetaObject::invokeMethod(QuickItems::find(view(), "listView"), "positionViewAtBeginning");
        screenshot("addressbook_" + scheme);

        type(QStringLiteral("山田"));
        const QString accent = dark ? QStringLiteral("#7452FF") : QStringLiteral("#5A52CD");
        int marked = 0;
        for (int i = 0; i < contacts()->rowCount(); ++i)
            marked += contacts()->nameAt(i).contains(accent);
        QVERIFY(marked > 0);
        screenshot("addressbook_search_" + scheme);
        type(QString());

        QVERIFY(QuickItems::click(view(), "departBox"));
        QTRY_VERIFY(QuickItems::isShown(view(), "departRow3"));
        screenshot("addressbook_departments_" + scheme);
        QTest::keyClick(view(), Qt::Key_Escape);
        QTRY_VERIFY(!QuickItems::isShown(view(), "departRow3"));

        QVERIFY(QuickItems::click(view(), "floatButton"));
        QTRY_VERIFY(QuickItems::isShown(view(), "addButton"));
        screenshot("addressbook_buttons_" + scheme);
        QVERIFY(QuickItems::click(view(), "floatButton"));
        Screenshots::setTheme(m_bench.window(), false);
    }
};

QTEST_MAIN(TstAddressBook)
#include "tst_addressbook.moc"
