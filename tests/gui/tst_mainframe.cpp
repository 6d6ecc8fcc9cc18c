#include "base/apppaths.h"
#include "quickitems.h"
#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "app/popupwindow.h"
#include "platform/themesource.h"
#include "screenshots.h"
#include "sip/sipphone.h"
#include "views/calls/statusbar.h"
#include "views/common/emptyerrorview.h"
#include "views/common/screenrendering.h"
#include "views/common/webpages.h"
#include "views/main/addressview.h"
#include "views/main/controlview.h"
#include "views/main/historyview.h"
#include "views/main/mainframe.h"
#include "views/main/settingview.h"
#include "views/main/termsview.h"
#include "webpages/addressdetailview.h"
#include "webpages/historydetailview.h"

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The main screen's frame against a real main window (settings store, data/default.ini, engine):
// list switches and their splitter memory, right-pane pages, the navigation column, the dark-mode
// broadcast reaching every part, and screenshots in both schemes.
class TstMainFrame : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    MainWindow *m_window = nullptr;
    std::unique_ptr<MainFrame> m_frame;

    QString configPath() const { return AppPaths::dataFile(QStringLiteral("default.ini")); }

    // A frame shown at the main screen's first size (672 x 520) or wider.
    void newFrame(int width = 672)
    {
        m_frame.reset();
        m_frame = std::make_unique<MainFrame>(m_window->screenContext());
        m_frame->resize(width, 520);
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }

    QList<int> paneSizes() const { return m_frame->splitter()->sizes(); }

    static QColor rootColor(QQuickWidget *view)
    {
        QQuickItem *root = view->rootObject();
        return root ? root->property("color").value<QColor>() : QColor();
    }

    // The colour drawn at a point of a widget (documents render on the next frame, hence the retries
    // by the callers).
    static QColor drawnColour(QWidget *widget, QPoint point) { return widget->grab().toImage().pixelColor(point); }
    // The splitter's 1-pixel handle line, as drawn.
    QColor handleColour() const
    {
        const QPoint point(m_frame->splitter()->handle(1)->geometry().center().x(), m_frame->splitter()->height() / 2);
        return drawnColour(m_frame->splitter(), point);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The program runs from its own directory; the engine finds its files relative to it.
        QVERIFY(QDir().mkpath(m_dir.filePath("program")));
        QVERIFY(QDir::setCurrent(m_dir.filePath("program")));
        AppPaths::initWithDataDir(m_dir.filePath("data"));
        ThemeSource::setOverride(false);
        m_window = new MainWindow(nullptr);
        QVERIFY(MainWindow::instance() == m_window);
    }

    void cleanupTestCase()
    {
        m_frame.reset();
        delete m_window;
        ThemeSource::setOverride(std::nullopt);
    }

    void init()
    {
        Screenshots::setTheme(m_window, false);
        newFrame();
    }

    void firstVisitGivesEqualPanes_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("listName");
        QTest::newRow("address book") << 0 << "addressView";
        QTest::newRow("history") << 1 << "historyView";
        QTest::newRow("settings") << 2 << "settingView";
    }
    void firstVisitGivesEqualPanes()
    {
        QFETCH(int, tab);
        QFETCH(QString, listName);
        QSettings(configPath(), QSettings::IniFormat).remove(listName + "_SplitterState");
        m_window->config()->remove(listName + "_SplitterState");

        void (MainFrame::*const show[])() = {&MainFrame::showAddressList, &MainFrame::showHistoryList,
                                             &MainFrame::showSettingList};
        (m_frame.get()->*show[tab])();

        QCOMPARE(m_frame->currentTab(), tab);
        QCOMPARE(m_frame->currentListName(), listName);
        QCOMPARE(m_frame->splitter()->count(), 2);
        QCOMPARE(m_frame->splitter()->handleWidth(), 1);
        QVERIFY(!m_frame->splitter()->isCollapsible(0));
        QVERIFY(!m_frame->splitter()->isCollapsible(1));
        // 270 and 270 asked for; at 672 the splitter has 541 pixels besides its handle, and the
        // spare pixel goes to one pane.
        const QList<int> sizes = paneSizes();
        QCOMPARE(sizes.value(0) + sizes.value(1), m_frame->splitter()->width() - 1);
        QVERIFY2(sizes.value(0) >= 270 && sizes.value(0) <= 271 && sizes.value(1) >= 270 && sizes.value(1) <= 271,
                 qPrintable(QStringLiteral("%1 %2").arg(sizes.value(0)).arg(sizes.value(1))));
        QCOMPARE(m_frame->controlView()->rootObject()->property("selectIdx").toInt(), tab);
    }

    // A dragged handle is kept per list: after a visit to another tab and after a restart. (The lists
    // are at least 270 wide, so the handle moves only in a wider window.)
    void draggedSplitterIsRestored()
    {
        newFrame(900);
        m_frame->showAddressList();
        m_frame->splitter()->setSizes({440, 329});
        const QList<int> dragged = paneSizes();
        QCOMPARE(dragged.value(0), 440);

        m_frame->showHistoryList();
        QCOMPARE(m_frame->currentTab(), 1);
        QVERIFY(paneSizes() != dragged);
        m_frame->showAddressList();
        QCOMPARE(paneSizes(), dragged);

        // Leaving the list wrote its state to data/default.ini.
        m_frame->showSettingList();
        const QByteArray onDisk =
            QSettings(configPath(), QSettings::IniFormat).value("addressView_SplitterState").toByteArray();
        QVERIFY(!onDisk.isEmpty());

        // A new frame (the program started again) on the same file.
        newFrame(900);
        m_frame->showAddressList();
        QCOMPARE(paneSizes(), dragged);
    }

    // Every list switch shows its list on the left and the blank page on the right.
    void listSwitchPlacesListAndBlankPage()
    {
        // Every visit asks for the first page afresh: here, signed out, answered at once.
        QSignalSpy historyResults(m_window->settingData(), &SettingData::signal_get_history_result);
        m_frame->showHistoryList();
        QVERIFY(qobject_cast<HistoryView *>(m_frame->splitter()->widget(0)));
        QCOMPARE(historyResults.count(), 1);
        m_frame->showHistoryList();
        QCOMPARE(historyResults.count(), 2);
        QCOMPARE(m_window->settingData()->historyLoadState(), SettingData::NotLoaded);
        QWidget *blank = m_frame->splitter()->widget(1);
        QVERIFY(blank);
        QVERIFY(blank->isVisible());

        m_frame->showHistoryDetail(31);
        auto *detail = qobject_cast<HistoryDetailView *>(m_frame->splitter()->widget(1));
        QVERIFY(detail);
        QCOMPARE(detail->itemId(), 31);
        // The contact detail is cleared only while the address list is shown.
        m_frame->clearContactDetail();
        QCOMPARE(m_frame->splitter()->widget(1), detail);

        m_frame->showSettingList();
        QVERIFY(qobject_cast<SettingView *>(m_frame->splitter()->widget(0)));
        QCOMPARE(m_frame->splitter()->widget(1), blank);
        m_frame->showTermsPage();
        auto *terms = qobject_cast<TermsView *>(m_frame->splitter()->widget(1));
        QVERIFY(terms);
        QCOMPARE(terms->rootObject()->property("hasButtons").toBool(), false);
        m_frame->showBlankDetail();
        QCOMPARE(m_frame->splitter()->widget(1), blank);

        m_frame->showAddressList();
        auto *list = qobject_cast<AddressView *>(m_frame->splitter()->widget(0));
        QVERIFY(list);
        QVERIFY(list->isVisible());
        m_frame->showContactDetail(12, false);
        auto *contact = qobject_cast<AddressDetailView *>(m_frame->splitter()->widget(1));
        QVERIFY(contact);
        QCOMPARE(contact->itemId(), 12);
        QCOMPARE(contact->isStaff(), false);
        QVERIFY(contact->isVisible());
        m_frame->clearContactDetail();
        QCOMPARE(m_frame->splitter()->widget(1), blank);
        QVERIFY(blank->isVisible());
    }

    // The navigation rows switch the lists; the logo narrows and widens the column.
    void navigationColumn()
    {
        m_frame->showAddressList();
        ControlView *control = m_frame->controlView();
        QCOMPARE(control->width(), 130);

        QVERIFY(QuickItems::click(control, "tabRow1"));
        QCOMPARE(m_frame->currentTab(), 1);
        QVERIFY(qobject_cast<HistoryView *>(m_frame->splitter()->widget(0)));
        QVERIFY(QuickItems::click(control, "tabRow2"));
        QCOMPARE(m_frame->currentTab(), 2);
        QCOMPARE(control->rootObject()->property("selectIdx").toInt(), 2);

        QVERIFY(QuickItems::click(control, "logo"));
        QTRY_COMPARE(control->width(), 60);
        QCOMPARE(QuickItems::find(control, "tabLabel0")->isVisible(), false);
        QVERIFY(QuickItems::click(control, "logo"));
        QTRY_COMPARE(control->width(), 130);
        QCOMPARE(QuickItems::find(control, "tabLabel0")->isVisible(), true);
    }

    // With the line free, the call button opens the popup window on its dialer.
    void keypadButtonOpensDialerWhenIdle()
    {
        m_frame->showAddressList();
        QVERIFY(SipPhone::instance()->isIdle());
        QVERIFY(QuickItems::click(m_frame->controlView(), "keypadButton"));
        QTRY_VERIFY(m_window->popupWindow() && m_window->popupWindow()->isVisible());
        m_window->hidePopupWindow();
    }

    // The main window's periodic theme check reaches the frame, the navigation column, the status
    // bar, the splitter handle and the blank page.
    void themeChangeRecolours()
    {
        m_frame->showSettingList();
        QCOMPARE(rootColor(m_frame.get()), QColor("#FFFFFF"));

        ThemeSource::setOverride(true); // no broadcast: the main window's timer has to notice
        QTRY_COMPARE_WITH_TIMEOUT(rootColor(m_frame.get()), QColor("#1D1D1D"), 2500);
        QCOMPARE(rootColor(m_frame->controlView()), QColor("#283046"));
        QCOMPARE(rootColor(m_frame->statusBar()), QColor("#161D31"));
        QVERIFY(m_frame->splitter()->styleSheet().contains("#3B4253"));
        QCOMPARE(m_frame->splitter()->widget(1)->styleSheet(), QStringLiteral("background-color:#151D32;"));

        // What is drawn: the 1-pixel handle, the blank page and the navigation column.
        QCOMPARE(handleColour(), QColor("#3B4253"));
        QWidget *blank = m_frame->splitter()->widget(1);
        QCOMPARE(drawnColour(blank, blank->rect().center()), QColor("#151D32"));
        QTRY_COMPARE(drawnColour(m_frame->controlView(), QPoint(5, 300)), QColor("#283046"));

        ThemeSource::setOverride(false);
        QTRY_COMPARE_WITH_TIMEOUT(rootColor(m_frame.get()), QColor("#FFFFFF"), 2500);
        QCOMPARE(handleColour(), QColor("#e1e1e1"));
    }

    void screenshots_data()
    {
        Screenshots::addSchemeRows();
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        Screenshots::setTheme(m_window, dark);
        m_frame->showAddressList();
        m_frame->showContactDetail(12, true);
        // The navigation column is drawn in its scheme's colour once its document rendered.
        QTRY_COMPARE(drawnColour(m_frame.get(), QPoint(5, 300)), dark ? QColor("#283046") : QColor("#fbfbfb"));
        QCOMPARE(m_frame->grab().size(), QSize(672, 520));
        QVERIFY(Screenshots::save(m_frame.get(), QStringLiteral("mainframe_") + Screenshots::schemeName(dark)));
    }
};

// The busy/error overlay of the detail pages.
class TstEmptyErrorView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorAreaAndRetry()
    {
        EmptyErrorView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem *root = view.rootObject();
        QVERIFY(root);
        QQuickItem *area = root->findChild<QQuickItem *>("errorArea");
        QQuickItem *busy = root->findChild<QQuickItem *>("busyIndicator");
        QVERIFY(area && busy);
        QVERIFY(!area->isVisible());
        QVERIFY(!busy->isVisible());

        view.setShowProgressBar(true);
        QVERIFY(busy->isVisible());
        view.setShowProgressBar(false);
        view.setErrorString(QStringLiteral("一時的な読み込みエラーが発生しました。"));
        QVERIFY(area->isVisible());

        QSignalSpy reload(&view, &EmptyErrorView::signal_reload);
        QQuickItem *retry = root->findChild<QQuickItem *>("retryButton");
        QVERIFY(retry);
        QCOMPARE(retry->width(), 90.0);
        const QPointF centre = retry->mapToScene(QPointF(45, 15));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCOMPARE(reload.count(), 1);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    ScreenRendering::prepareProcess(); // as the program: the detail panes hold web views
    QApplication app(argc, argv);
    int status = 0;
    {
        TstEmptyErrorView overlay;
        status |= QTest::qExec(&overlay, argc, argv);
    }
    {
        TstMainFrame frame;
        status |= QTest::qExec(&frame, argc, argv);
    }
    return status;
}

#include "tst_mainframe.moc"
