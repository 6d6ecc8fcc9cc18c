// The call history screen of the running program against the stand-in account server: pages loaded
// as the list is scrolled, a next page appended and a first page replacing, selection and its
// detail page, re-selection after a reload, a visit to the tab starting afresh, overlapping loads,
// the empty history and a failed load with its retry.
#include "accountrequests.h"
#include "callscreenbed.h"
#include "quickitems.h"
#include "screenshots.h"
#include "standinserver.h"
#include "webenginetestmain.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "views/common/emptyerrorview.h"
#include "views/main/historylistmodel.h"
#include "views/main/historyview.h"
#include "views/main/mainframe.h"
#include "webpages/historydetailview.h"

#include <QQuickItem>
#include <QSplitter>

namespace {
const QString kHistoryPath = QStringLiteral("/api/mobile/callHistory");
} // namespace

class TstHistoryScreen : public QObject {
    Q_OBJECT

    StandinServer m_standin;
    std::unique_ptr<CallScreenBed> m_bed;
    int m_mark = 0;

    MainFrame *frame() const { return m_bed->window()->mainFrame(); }
    HistoryView *view() const { return frame()->historyView(); }
    int rows() const { return view()->model()->rowCount(); }
    int rowId(int row) const { return view()->model()->data(view()->model()->index(row), HistoryListModel::IdRole).toInt(); }
    QVariant prop(const char *name) const { return view()->rootObject()->property(name); }
    QObject *listView() const { return QuickItems::find(view(), QStringLiteral("listView")); }
    void scrollToEnd() const { QMetaObject::invokeMethod(listView(), "positionViewAtEnd"); }
    void scrollToTop() const { QMetaObject::invokeMethod(listView(), "positionViewAtBeginning"); }

    // Targets of the history requests since the mark, without the detail pages'.
    QStringList historyRequests() const
    {
        QStringList paths;
        for (const LoggedRequest &request : m_standin.requests(m_mark)) {
            if (request.path.startsWith(kHistoryPath) && !request.path.startsWith(kHistoryPath + "/"))
                paths.append(request.path);
        }
        return paths;
    }
    int requestsFor(const QString &path) const
    {
        int count = 0;
        for (const LoggedRequest &request : m_standin.requests(m_mark))
            count += request.path == path;
        return count;
    }
    // Shows the history tab, as the navigation column does, and waits for its first page.
    void visitHistory(int expectedRows)
    {
        m_mark = m_standin.requestCount();
        frame()->showHistoryList();
        QTRY_COMPARE_WITH_TIMEOUT(rows(), expectedRows, 15000);
        QTRY_VERIFY(!view()->isLoading());
        // The rows are drawn with the document's next frame.
        if (expectedRows > 0)
            QTRY_VERIFY(QuickItems::isShown(view(), QStringLiteral("historyRow0")));
    }

    // Waits until every history answer has been handled (none under way, the view not loading).
    bool waitForQuiet() const
    {
        return CallScreenBed::waitFor([this] { return accountRequestsInFlight(m_bed->settings()) == 0 && !view()->isLoading(); },
                                      15000);
    }
    QList<int> shownIds() const
    {
        QList<int> ids;
        for (int row = 0; row < rows(); ++row)
            ids << rowId(row);
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_bed = CallScreenBed::signedIn(m_standin, &error);
        QVERIFY2(m_bed, qPrintable(error));
        QVERIFY(frame());
        m_bed->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_bed->window()));
    }
    void cleanupTestCase() { m_bed.reset(); }

    void init()
    {
        QVERIFY(m_standin.control(QStringLiteral("clear-faults")).value(QStringLiteral("ok")).toBool());
        m_standin.control(QStringLiteral("history"), {{"count", 45}, {"per_page", 20}});
    }

    // 45 calls in pages of 20: the first page with the tab, the next one once the view's bottom
    // reaches the trigger (once, also when scrolled again while it loads), nothing after the last.
    void pagesFollowTheScroll()
    {
        visitHistory(20);
        QCOMPARE(historyRequests(), QStringList{kHistoryPath});
        const int newest = rowId(0);
        QCOMPARE(newest, m_bed->settings()->historyDataList().first().id);

        scrollToEnd();
        QVERIFY(view()->isLoading());
        scrollToTop();
        scrollToEnd();
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 40, 15000);
        QCOMPARE(rowId(0), newest); // appended below, not replaced
        QCOMPARE(historyRequests(), QStringList({kHistoryPath, kHistoryPath + "?page=2"}));

        scrollToEnd();
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 45, 15000);
        QCOMPARE(historyRequests(), QStringList({kHistoryPath, kHistoryPath + "?page=2", kHistoryPath + "?page=3"}));
        QVERIFY(view()->nextPageUrl().isEmpty());

        // After the last page the trigger asks for nothing: a request would be under way at once.
        scrollToTop();
        scrollToEnd();
        QVERIFY(!view()->isLoading());
        QCOMPARE(m_bed->settings()->historyDataList().size(), 45);

        // A first page replaces what was shown.
        view()->slot_reload_click();
        QCOMPARE(rows(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 20, 15000);
    }

    // A click selects the row and shows the call's page; another visit to the tab loads the first
    // page again, forgets the selection and blanks the right pane.
    void selectionAndRevisit()
    {
        visitHistory(20);
        QVERIFY(QuickItems::click(view(), QStringLiteral("historyRow2")));
        QCOMPARE(prop("curIndex").toInt(), 2);
        auto *detail = qobject_cast<HistoryDetailView *>(frame()->splitter()->widget(1));
        QVERIFY(detail);
        QCOMPARE(detail->itemId(), rowId(2));
        QCOMPARE(view()->selectedId(), rowId(2));
        const QString page = QStringLiteral("%1/%2").arg(kHistoryPath).arg(rowId(2));
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(page), 1, 15000);

        frame()->showAddressList();
        visitHistory(20);
        QCOMPARE(historyRequests(), QStringList{kHistoryPath});
        QVERIFY(!qobject_cast<HistoryDetailView *>(frame()->splitter()->widget(1)));
        QCOMPARE(view()->selectedId(), -1);
    }

    // The reload link keeps the selection: the call is selected again and its page loaded again.
    void reloadSelectsAgain()
    {
        visitHistory(20);
        QVERIFY(QuickItems::click(view(), QStringLiteral("historyRow3")));
        const int id = rowId(3);
        const QString page = QStringLiteral("%1/%2").arg(kHistoryPath).arg(id);
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(page), 1, 15000);

        m_bed->window()->redavUVClineProtocol(QStringLiteral("vantuai:reload_history"));
        QTRY_COMPARE_WITH_TIMEOUT(historyRequests().size(), 2, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(page), 2, 15000);
        QCOMPARE(rows(), 20);
        QCOMPARE(prop("curIndex").toInt(), 3);
        QCOMPARE(view()->selectedId(), id);
    }

    // A second first-page load while the first one's answer is still under way: a second click on
    // 履歴, 再試行, or the reload link. The list ends with the first page once, never twice.
    void overlappingFirstPagesNeverDuplicate_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("履歴 clicked again") << "tab";
        QTest::newRow("再試行") << "retry";
        QTest::newRow("reload_history link") << "link";
    }
    void overlappingFirstPagesNeverDuplicate()
    {
        QFETCH(QString, second);
        visitHistory(20);
        const QList<int> firstPage = shownIds();
        // The first load's answer comes a second late; the second load's at once.
        QVERIFY(m_standin.setFault(kHistoryPath, QStringLiteral("delay"), {{"seconds", 1}, {"count", 1}}));
        m_mark = m_standin.requestCount();
        frame()->showHistoryList();
        QTRY_COMPARE_WITH_TIMEOUT(historyRequests().size(), 1, 15000);
        if (second == QLatin1String("tab"))
            frame()->showHistoryList();
        else if (second == QLatin1String("retry"))
            view()->slot_reload_click();
        else
            m_bed->window()->reloadHistoryFromPage();
        QTRY_COMPARE_WITH_TIMEOUT(historyRequests().size(), 2, 15000);
        QVERIFY(waitForQuiet());
        QCOMPARE(historyRequests(), QStringList({kHistoryPath, kHistoryPath}));
        QCOMPARE(shownIds(), firstPage);
    }

    // A next page still under way when a reload starts belongs to the list the reload replaced: its
    // answer is dropped, neither above nor below the new first page.
    void nextPageAfterReloadIsDropped()
    {
        visitHistory(20);
        const QList<int> firstPage = shownIds();
        // Faults go by path without the query: the next page's answer comes a second late.
        QVERIFY(m_standin.setFault(kHistoryPath, QStringLiteral("delay"), {{"seconds", 1}, {"count", 1}}));
        scrollToEnd();
        QTRY_COMPARE_WITH_TIMEOUT(historyRequests(), QStringList({kHistoryPath, kHistoryPath + "?page=2"}), 15000);
        view()->slot_reload_click();
        QTRY_COMPARE_WITH_TIMEOUT(historyRequests().size(), 3, 15000);
        QVERIFY(waitForQuiet());
        QCOMPARE(shownIds(), firstPage);
        // The next page is asked for again, for the new list.
        QCOMPARE(view()->nextPageUrl(), QStringLiteral("https://%1%2?page=2").arg(m_standin.address(), kHistoryPath));
    }

    // No calls: the title alone without retry. A failed reload afterwards shows the failure text with
    // the retry button, whose click loads again.
    void emptyHistoryThenFailure()
    {
        m_standin.control(QStringLiteral("history"), {{"count", 0}});
        visitHistory(0);
        QCOMPARE(prop("err_title").toString(), HistoryView::kEmptyTitle);
        QVERIFY(QuickItems::isShown(view(), QStringLiteral("errorArea")));
        QVERIFY(!QuickItems::isShown(view(), QStringLiteral("retryButton")));
        QVERIFY(!QuickItems::isShown(view(), QStringLiteral("listView")));
        QVERIFY(Screenshots::save(view(), QStringLiteral("history_empty")));

        QVERIFY(m_standin.setFault(kHistoryPath, QStringLiteral("http500"), {{"count", 1}}));
        m_standin.control(QStringLiteral("history"), {{"count", 45}});
        view()->slot_reload_history();
        QTRY_COMPARE_WITH_TIMEOUT(prop("err_string").toString(), EmptyErrorView::kFailureText, 15000);
        QVERIFY(QuickItems::isShown(view(), QStringLiteral("retryButton")));
        QVERIFY(prop("err_title").toString() != HistoryView::kEmptyTitle);
        QVERIFY(Screenshots::save(view(), QStringLiteral("history_failed")));

        QVERIFY(QuickItems::click(view(), QStringLiteral("retryButton")));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 20, 15000);
        QVERIFY(QuickItems::isShown(view(), QStringLiteral("listView")));
        QVERIFY(!QuickItems::isShown(view(), QStringLiteral("errorArea")));
    }
};

VANTUAI_WEBENGINE_TEST_MAIN(TstHistoryScreen)
#include "tst_historyscreen.moc"
