// The detail web pages of the right pane, in the real web engine (offscreen) against the stand-in
// account server: trust through the program's own roots, the signed requests and the user agent,
// the renewal of an expired login, the "devizo" links, the failure texts, the theme switch without
// reload, the copy menu, and screenshots of both tabs with a page.
#include "callscreenbed.h"
#include "freeport.h"
#include "quickitems.h"
#include "screenshots.h"
#include "standinserver.h"
#include "webenginetestmain.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "app/translations.h"
#include "session/directory.h"
#include "platform/themesource.h"
#include "serviceconfig.h"
#include "storage/settingkeys.h"
#include "views/common/emptyerrorview.h"
#include "views/main/addressview.h"
#include "views/main/historylistmodel.h"
#include "views/main/historyview.h"
#include "views/main/mainframe.h"
#include "webpages/addressdetailview.h"
#include "webpages/detailpageprofile.h"
#include "webpages/historydetailview.h"
#include "webpages/mywebenginepage.h"

#include <QClipboard>
#include <QQuickItem>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QSslConfiguration>
#include <QWebEngineView>

class TstDetailPages : public QObject {
    Q_OBJECT

    StandinServer m_standin;
    std::unique_ptr<CallScreenBed> m_bed;

    MainWindow *window() const { return m_bed->window(); }
    MainFrame *frame() const { return window()->mainFrame(); }
    QString cookie() const { return m_bed->settings()->getAccounts().value(SettingKeys::cookie); }

    AddressDetailView *showContact(int id, bool isStaff)
    {
        frame()->showContactDetail(id, isStaff);
        return qobject_cast<AddressDetailView *>(frame()->addressDetailView());
    }
    // A page is shown when the overlay went away after a good load.
    static bool waitForPage(DetailView *view)
    {
        return CallScreenBed::waitFor([view] { return !view->overlay()->isVisible(); }, 20000);
    }
    static QString overlayText(DetailView *view)
    {
        QObject *root = view->overlay()->rootObject();
        return root ? root->property("err_string").toString() : QString();
    }
    static bool waitForOverlayText(DetailView *view, const QString &text)
    {
        return CallScreenBed::waitFor([&] { return view->overlay()->isVisible() && overlayText(view) == text; }, 20000);
    }
    // A script's result on the shown page.
    static QVariant evaluate(DetailView *view, const QString &script)
    {
        QVariant result;
        bool done = false;
        view->page()->runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        CallScreenBed::waitFor([&] { return done; }, 10000);
        return result;
    }
    static QString pageText(DetailView *view) { return evaluate(view, "document.body.innerText").toString(); }
    // The requests for path since mark, as the stand-in received them.
    QList<LoggedRequest> requestsFor(const QString &path, int mark) const
    {
        QList<LoggedRequest> found;
        for (const LoggedRequest &request : m_standin.requests(mark)) {
            if (request.path == path)
                found.append(request);
        }
        return found;
    }
    // Shows the history tab and waits until its first rows are drawn.
    HistoryView *showHistoryRows()
    {
        frame()->showHistoryList();
        HistoryView *list = frame()->historyView();
        if (!CallScreenBed::waitFor([&] { return QuickItems::isShown(list, QStringLiteral("historyRow1")) && !list->isLoading(); }, 15000))
            return nullptr;
        return list;
    }
    QStringList pathsSince(int mark) const
    {
        QStringList paths;
        for (const LoggedRequest &request : m_standin.requests(mark))
            paths.append(request.path);
        return paths;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The program's catalogues, as start-up installs them (the menu's "Copy" is translated).
        QCOMPARE(Translations::install(), QStringList());
        QString error;
        m_bed = CallScreenBed::signedIn(m_standin, &error);
        QVERIFY2(m_bed, qPrintable(error));
        QVERIFY(frame());
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        // The sign-in's directory load has ended: its end refills the address book, which owns the
        // right pane and would replace a page a test opened meanwhile.
        QVERIFY(CallScreenBed::waitFor([this] { return window()->directory()->state() == Directory::State::Loaded
                                                    && !window()->directory()->busy(); }, 20000));
    }
    void cleanupTestCase()
    {
        m_bed.reset();
        ThemeSource::setOverride(std::nullopt);
    }
    void init()
    {
        QVERIFY(m_standin.control(QStringLiteral("clear-faults")).value(QStringLiteral("ok")).toBool());
        Screenshots::setTheme(window(), false);
    }

    // First, before the web engine has accepted the stand-in's certificate once: without its CA
    // among the program's roots the page is refused (no request reaches the server); with it the
    // same page loads. The web engine's own store never learns the CA.
    void trustFollowsTheProgramRoots()
    {
        const QSslConfiguration withCa = QSslConfiguration::defaultConfiguration();
        QSslConfiguration systemOnly = withCa;
        systemOnly.setCaCertificates(QSslConfiguration::systemCaCertificates());
        QSslConfiguration::setDefaultConfiguration(systemOnly);
        const int mark = m_standin.requestCount();
        AddressDetailView *detail = showContact(5, true);
        const bool refused = waitForOverlayText(detail, EmptyErrorView::kFailureText);
        QSslConfiguration::setDefaultConfiguration(withCa);
        QVERIFY(refused);
        QCOMPARE(requestsFor(QStringLiteral("/api/mobile/staff/5"), mark).size(), 0);
        QVERIFY(m_bed->logText().contains(QStringLiteral("[PageTrust] refused the certificate of 127.0.0.1")));

        QVERIFY(QuickItems::click(detail->overlay(), QStringLiteral("retryButton")));
        QVERIFY(waitForPage(detail));
        QCOMPARE(requestsFor(QStringLiteral("/api/mobile/staff/5"), mark).size(), 1);
        QVERIFY(pageText(detail).contains(QStringLiteral("社員情報")));
    }

    void signedRequests_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("isStaff");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("colleague") << 0 << 3 << true << "/api/mobile/staff/3" << "社員情報";
        QTest::newRow("outside contact") << 0 << 12 << false << "/api/mobile/contact/12" << "連絡先情報";
        QTest::newRow("new contact: id 0") << 0 << 0 << false << "/desktop/contact/post" << "連絡先の追加";
        QTest::newRow("call") << 1 << 50000 << false << "/api/mobile/callHistory/50000" << "通話詳細";
    }
    // Every page request carries the Basic credential, the stored cookie, the theme and the server as
    // Origin, and a user agent with exactly one device suffix; the same item selected twice loads
    // twice.
    void signedRequests()
    {
        QFETCH(int, tab);
        QFETCH(int, id);
        QFETCH(bool, isStaff);
        QFETCH(QString, path);
        QFETCH(QString, title);
        const int mark = m_standin.requestCount();
        DetailView *detail = nullptr;
        for (int round = 0; round < 2; ++round) {
            if (tab == 0) {
                detail = showContact(id, isStaff);
            } else {
                frame()->showHistoryDetail(id);
                detail = qobject_cast<DetailView *>(frame()->historyDetailView());
            }
            QVERIFY(waitForPage(detail));
        }
        QVERIFY(pageText(detail).contains(title));

        const QList<LoggedRequest> sent = requestsFor(path, mark);
        QCOMPARE(sent.size(), 2);
        const QString suffix = DetailPageProfile::userAgentSuffix();
        QVERIFY(suffix.startsWith(QStringLiteral(" Identifier:")));
        QVERIFY(suffix.endsWith(QStringLiteral(" deviceInfo:desktop-windows ver:1.1.8")));
        for (const LoggedRequest &request : sent) {
            QCOMPARE(request.method, QStringLiteral("GET"));
            QCOMPARE(request.header("Authorization"), QString::fromLatin1(ServiceConfig::kBasicCredential));
            QCOMPARE(request.header("Cookie"), cookie());
            QCOMPARE(request.header("theme"), QStringLiteral("light"));
            QCOMPARE(request.header("Origin"), m_standin.address());
            const QString agent = request.header("User-Agent");
            QVERIFY2(agent.endsWith(suffix), qPrintable(agent));
            QCOMPARE(agent.count(QStringLiteral("deviceInfo:")), 1);
            QCOMPARE(agent.count(QStringLiteral("Identifier:")), 1);
        }
    }

    void expiredLoginIsRenewed_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("page answers Unauthenticated") << "answer";
        QTest::newRow("page script logs unauthorized") << "console";
    }
    // The renewal signs in again silently and loads the page again with the new cookie.
    void expiredLoginIsRenewed()
    {
        QFETCH(QString, trigger);
        const QString path = QStringLiteral("/api/mobile/contact/7");
        const QString oldCookie = cookie();
        const int expiredBefore = m_bed->logText().count(QStringLiteral("[AddressDetailView] the cookie is expired"));
        if (trigger == QLatin1String("answer"))
            QVERIFY(m_standin.control(QStringLiteral("expire-sessions")).value(QStringLiteral("expired")).toInt() >= 1);
        else
            QVERIFY(m_standin.setFault(path, QStringLiteral("console_unauthorized"), {{"count", 1}}));
        const int mark = m_standin.requestCount();
        AddressDetailView *detail = showContact(7, false);

        QVERIFY(CallScreenBed::waitFor([&] { return requestsFor(path, mark).size() == 2; }, 20000));
        QVERIFY(waitForPage(detail));
        QCOMPARE(pathsSince(mark), QStringList({path, "/api/mobile/login", path}));
        const QList<LoggedRequest> sent = requestsFor(path, mark);
        QCOMPARE(sent.at(0).header("Cookie"), oldCookie);
        QVERIFY(cookie() != oldCookie);
        QCOMPARE(sent.at(1).header("Cookie"), cookie());
        QVERIFY(pageText(detail).contains(QStringLiteral("連絡先情報")));
        const int expiredLines = m_bed->logText().count(QStringLiteral("[AddressDetailView] the cookie is expired"));
        QCOMPARE(expiredLines - expiredBefore, trigger == QLatin1String("answer") ? 1 : 0);
    }

    // devizo://reload_contacts?id=12 reloads the directory and selects outside contact 12, whose page
    // loads again; devizo://reload_all on the history tab reloads the history and the selected call.
    void devizoLinks()
    {
        QSignalSpy contacts(window(), &MainWindow::signal_reload_contacts);
        frame()->showAddressList();
        AddressView *book = frame()->addressView();
        QVERIFY(CallScreenBed::waitFor([&] { return window()->directory()->state() == Directory::State::Loaded; }, 20000));
        AddressDetailView *contact = showContact(3, true);
        QVERIFY(waitForPage(contact));
        int mark = m_standin.requestCount();
        evaluate(contact, "location.href = 'devizo://reload_contacts?id=12'; true");
        QTRY_COMPARE_WITH_TIMEOUT(contacts.count(), 1, 10000);
        QCOMPARE(contacts.at(0).at(0).toInt(), 12);
        QCOMPARE(contacts.at(0).at(1).toBool(), false);
        QVERIFY(CallScreenBed::waitFor([&] { return requestsFor("/api/mobile/getDirectories", mark).size() > 0; }, 15000));
        QVERIFY(CallScreenBed::waitFor([&] { return requestsFor("/api/mobile/contact/12", mark).size() == 1; }, 20000));
        QCOMPARE(book->selectedId(), 12);
        QCOMPARE(book->selectedIsStaff(), false);
        QCOMPARE(frame()->splitter()->widget(1), contact);
        QVERIFY(waitForPage(contact));
        QVERIFY(pageText(contact).contains(QStringLiteral("連絡先情報")));

        QSignalSpy history(window(), &MainWindow::signal_reload_history);
        HistoryView *list = showHistoryRows();
        QVERIFY(list);
        QVERIFY(QuickItems::click(list, QStringLiteral("historyRow0")));
        HistoryDetailView *call = qobject_cast<HistoryDetailView *>(frame()->historyDetailView());
        QVERIFY(waitForPage(call));
        mark = m_standin.requestCount();
        evaluate(call, "location.href = 'devizo://reload_all'; true");
        QTRY_COMPARE_WITH_TIMEOUT(history.count(), 1, 10000);
        QVERIFY(CallScreenBed::waitFor([&] { return requestsFor("/api/mobile/callHistory", mark).size() == 1; }, 15000));
        // The reloaded list selects the call again and loads its page again.
        const QString callPage = QStringLiteral("/api/mobile/callHistory/%1").arg(call->itemId());
        QVERIFY(CallScreenBed::waitFor([&] { return requestsFor(callPage, mark).size() == 1; }, 15000));
        QVERIFY(waitForPage(call));
        QCOMPARE(contacts.count(), 1);
    }

    // The server unreachable: the network text. Any other failed load: the failure text, whose
    // retry button loads again.
    void failureTexts()
    {
        frame()->showAddressList();
        const QString server = m_standin.address();
        m_bed->setAccounts({{SettingKeys::serverAddr, QStringLiteral("127.0.0.1:%1").arg(FreePort::take())}});
        AddressDetailView *detail = showContact(8, true);
        const bool network = waitForOverlayText(detail, DetailView::kNetworkErrorText);
        m_bed->setAccounts({{SettingKeys::serverAddr, server}});
        QVERIFY(network);
        QTest::qWait(200); // the overlay's next frame
        QVERIFY(Screenshots::save(window(), QStringLiteral("detail_network_error")));

        const QString path = QStringLiteral("/api/mobile/staff/9");
        QVERIFY(m_standin.setFault(path, QStringLiteral("http500"), {{"count", 1}}));
        showContact(9, true);
        QVERIFY(waitForOverlayText(detail, EmptyErrorView::kFailureText));
        QVERIFY(QuickItems::isShown(detail->overlay(), QStringLiteral("retryButton")));
        QVERIFY(QuickItems::click(detail->overlay(), QStringLiteral("retryButton")));
        QVERIFY(waitForPage(detail));
        QVERIFY(pageText(detail).contains(QStringLiteral("社員情報")));
    }

    // A theme change recolours the shown page through its body's data attribute, without a reload.
    void themeSwitchWithoutReload()
    {
        AddressDetailView *detail = showContact(10, false);
        QVERIFY(waitForPage(detail));
        QCOMPARE(evaluate(detail, "document.body.dataset.theme").toString(), QStringLiteral("light"));
        const int mark = m_standin.requestCount();
        Screenshots::setTheme(window(), true);
        QVERIFY(CallScreenBed::waitFor([&] { return evaluate(detail, "document.body.dataset.theme") == "dark"; }, 10000));
        QCOMPARE(m_standin.requestCount(), mark);
    }

    // The right-click menu holds one entry, コピー ("Copy" in the program's catalogue), which copies the
    // page's selection.
    void copyMenu()
    {
        AddressDetailView *detail = showContact(11, false);
        QVERIFY(waitForPage(detail));
        evaluate(detail, "getSelection().selectAllChildren(document.body); true");
        QVERIFY(CallScreenBed::waitFor([&] { return detail->page()->hasSelection(); }, 10000));
        Q_EMIT detail->webView()->customContextMenuRequested(QPoint(20, 20));
        QMenu *menu = detail->webView()->findChild<QMenu *>();
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("コピー"));
        QApplication::clipboard()->clear();
        detail->webView()->setFocus(); // as the right click gives it
        menu->actions().at(0)->trigger();
        menu->close();
        QVERIFY(CallScreenBed::waitFor([] { return QApplication::clipboard()->text().contains(QStringLiteral("連絡先情報")); }, 10000));
    }

    void screenshots_data()
    {
        Screenshots::addSchemeRows();
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        Screenshots::setTheme(window(), dark);
        const QString scheme = Screenshots::schemeName(dark);

        frame()->showAddressList();
        AddressDetailView *contact = showContact(2, true);
        QVERIFY(waitForPage(contact));
        QCOMPARE(evaluate(contact, "document.body.dataset.theme").toString(), scheme);
        QTest::qWait(300); // the page's first frame reaches the widget
        QVERIFY(Screenshots::save(window(), QStringLiteral("detail_address_") + scheme));

        HistoryView *list = showHistoryRows();
        QVERIFY(list);
        QVERIFY(QuickItems::click(list, QStringLiteral("historyRow1")));
        HistoryDetailView *call = qobject_cast<HistoryDetailView *>(frame()->historyDetailView());
        QVERIFY(waitForPage(call));
        QCOMPARE(evaluate(call, "document.body.dataset.theme").toString(), scheme);
        QTest::qWait(300);
        QVERIFY(Screenshots::save(window(), QStringLiteral("detail_history_") + scheme));
    }
};

VANTUAI_WEBENGINE_TEST_MAIN(TstDetailPages)
#include "tst_detailpages.moc"
