/*
 * Lays out the main screen: the navigation column on the left and, on the right, the status bar
 * above a splitter. The splitter's left pane is the current tab's list and its right pane is a
 * detail or settings page. Views are created on first use and detached from the splitter rather
 * than destroyed. Switching tabs saves the splitter sizes under the old list's name and restores
 * the new list's sizes from the config. Detail panes come from WebPages; when it cannot be had, an
 * unavailable page stands in, with a reload that repeats the request. Each change of the right
 * pane calls the appearance broadcast.
 */
#include "views/main/mainframe.h"

#include "api/settingdata.h"
#include "session/directory.h"
#include "views/common/appearance.h"
#include "views/calls/statusbar.h"
#include "views/common/emptyerrorview.h"
#include "views/common/webpages.h"
#include "views/main/aboutview.h"
#include "views/main/licenseview.h"
#include "views/main/addressview.h"
#include "views/main/audiosettingview.h"
#include "views/main/controlview.h"
#include "views/main/detailpane.h"
#include "views/main/historyview.h"
#include "views/main/settingview.h"
#include "views/main/termsview.h"

#include <QHBoxLayout>
#include <QSettings>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
const char kSplitterLight[] = "QSplitter::handle {   background: #e1e1e1;   width: 1px;}";
const char kSplitterDark[] = "QSplitter::handle {   background: #3B4253;   width: 1px;}";
const char kBlankLight[] = "background-color:#fbfbfb;";
const char kBlankDark[] = "background-color:#151D32;";

// The list's name keys its saved splitter state and lets showsAddressList tell which list is
// current.
const char *listName(MainFrame::Tab tab)
{
    switch (tab) {
    case MainFrame::AddressTab:
        return "addressView";
    case MainFrame::HistoryTab:
        return "historyView";
    case MainFrame::SettingTab:
        break;
    }
    return "settingView";
}

QString splitterStateKey(const QString &name)
{
    // Example: historyView gives the config key historyView_SplitterState.
    return QStringLiteral("%1_SplitterState").arg(name);
}
} // namespace

MainFrame::MainFrame(const MainScreenContext &context, QWidget *parent)
    : QuickView(parent), m_context(context), m_controlView(new ControlView(this, context.host, this)),
      m_statusBar(new StatusBar(m_context.settings, m_context.config, context.calls, this)),
      m_splitter(new QSplitter(Qt::Horizontal, this))
{
    m_splitter->setStyleSheet(QString::fromLatin1(kSplitterLight));

    // Widgets over the document: [navigation | [status bar / splitter]].
    auto *rightColumn = new QWidget(this);
    auto *rightBox = new QVBoxLayout(rightColumn);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->setSpacing(0);
    rightBox->addWidget(m_statusBar);
    rightBox->addWidget(m_splitter);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_controlView);
    box->addWidget(rightColumn);

    loadDocument(QStringLiteral("mMainFrame"), QStringLiteral("mainFrame.qml"));
}

MainFrame::~MainFrame()
{
    // Views outside the splitter have no parent; the ones inside go with it, deleting them here
    // first is harmless.
    delete m_addressView;
    delete m_addressDetailView;
    delete m_historyView;
    delete m_historyDetailView;
    delete m_blankPage;
    delete m_unavailablePage;
    delete m_aboutView;
    delete m_termsView;
    delete m_licenseView;
    delete m_audioSettingView;
    delete m_settingView;
}

void MainFrame::showAddressList()
{
    switchList(AddressTab);
}

void MainFrame::showHistoryList()
{
    switchList(HistoryTab);
}

void MainFrame::showSettingList()
{
    switchList(SettingTab);
}

void MainFrame::switchList(Tab tab)
{
    // The state is saved before the swap so the sizes are stored under the list being left.
    saveSplitterState();
    QWidget *list = ensureListView(tab);
    QWidget *blank = ensureBlankPage();

    // Detaching each widget takes it out of the splitter without deleting it, so lists and pages
    // keep their state for the next visit. The right pane goes back to the blank page on every
    // switch.
    while (m_splitter->count() > 0)
        m_splitter->widget(0)->setParent(nullptr);
    m_splitter->addWidget(list);
    m_splitter->addWidget(blank);
    // The name must change before restoreSplitterState, which reads the key for the new list.
    m_currentListName = QString::fromLatin1(listName(tab));
    broadcastAppearance();
    if (tab == SettingTab)
        m_settingView->viewWillAppear();

    restoreSplitterState();
    // Neither pane can be dragged down to nothing, and the handle is one pixel wide to match the
    // style sheet.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    m_splitter->setHandleWidth(1);
    m_controlView->setSelectedTab(tab);

    // On every tab visit the address list fetches with no selection, and the history loads its
    // first page again.
    if (tab == AddressTab) {
        m_addressView->fetch(-1, true);
    } else if (tab == HistoryTab) {
        m_historyView->viewWillAppear(-1); // every visit loads the first page again
    }
    m_currentTab = tab;
}

QWidget *MainFrame::ensureListView(Tab tab)
{
    switch (tab) {
    case AddressTab:
        if (!m_addressView) {
            m_addressView = new AddressView(m_context.directory, this);
        }
        return m_addressView;
    case HistoryTab:
        if (!m_historyView) {
            // The history view gets this frame for its detail requests but no parent; the splitter
            // becomes its parent when it is added.
            m_historyView = new HistoryView(m_context.settings, this);
        }
        return m_historyView;
    case SettingTab:
        break;
    }
    if (!m_settingView)
        m_settingView = new SettingView(m_context, this);
    return m_settingView;
}

QWidget *MainFrame::ensureBlankPage()
{
    if (!m_blankPage) {
        // The page is created without a parent; the splitter takes it over when it is added.
        m_blankPage = new QWidget;
        // A plain widget paints a style-sheet background only when asked to.
        m_blankPage->setAttribute(Qt::WA_StyledBackground, true);
        // The page is styled at creation because the appearance slot restyles only a page that
        // already exists.
        applyBlankPageStyle(isDarkModeEnabled());
    }
    return m_blankPage;
}

void MainFrame::saveSplitterState()
{
    // Nothing is saved before the first tab is shown, or without a config. sync writes the state
    // out at once.
    if (m_currentListName.isEmpty() || !m_context.config)
        return;
    m_context.config->setValue(splitterStateKey(m_currentListName), m_splitter->saveState());
    m_context.config->sync();
}

void MainFrame::restoreSplitterState()
{
    const QByteArray state =
        m_context.config ? m_context.config->value(splitterStateKey(m_currentListName)).toByteArray() : QByteArray();
    // With no saved state for this list, both panes start at kPaneWidth.
    if (state.isEmpty())
        m_splitter->setSizes({kPaneWidth, kPaneWidth});
    else
        m_splitter->restoreState(state);
}

void MainFrame::showInRightPane(QWidget *view)
{
    // If the view is already shown, nothing is done. Otherwise the right pane is replaced, or
    // added when the splitter holds only one widget.
    if (m_splitter->widget(1) == view)
        return;
    if (m_splitter->count() > 1)
        m_splitter->replaceWidget(1, view);
    else
        m_splitter->addWidget(view);
}

void MainFrame::showContactDetail(int id, bool isStaff)
{
    showDetail(m_addressDetailView, &WebPages::newContactDetail, id, isStaff);
}

void MainFrame::showHistoryDetail(int id)
{
    showDetail(m_historyDetailView, &WebPages::newCallDetail, id, false);
}

void MainFrame::showDetail(DetailPane *&pane, DetailPane *(WebPages::*make)(SettingData *, PageLinkTarget *),
                           int id, bool isStaff)
{
    // pane refers to the member pointer itself, so a pane built here is kept for later calls.
    if (!pane) {
        WebPages *pages = WebPages::get();
        if (!pages) {
            // The retry captures the same member reference and arguments, so the reload button
            // repeats this exact request; WebPages is asked for again each time.
            m_retryDetail = [this, &pane, make, id, isStaff]() { showDetail(pane, make, id, isStaff); };
            showInRightPane(ensureUnavailablePage());
            broadcastAppearance();
            return;
        }
        pane = (pages->*make)(m_context.settings, m_context.pageLinks);
        // Only a newly built pane is connected, so each pane gets one connection to appearance
        // changes.
        followAppearance(pane);
    }
    showInRightPane(pane);
    // Each call points the pane at the requested item, even when the pane was already shown.
    pane->showItem(id, isStaff);
    broadcastAppearance();
}

EmptyErrorView *MainFrame::ensureUnavailablePage()
{
    if (!m_unavailablePage) {
        // The page shows the unavailable text with no progress bar. Its reload runs the latest
        // stored retry, if there is one.
        m_unavailablePage = new EmptyErrorView;
        m_unavailablePage->setShowProgressBar(false);
        m_unavailablePage->setErrorString(WebPages::kUnavailableText);
        connect(m_unavailablePage, &EmptyErrorView::signal_reload, this, [this]() {
            if (m_retryDetail)
                m_retryDetail();
        });
    }
    return m_unavailablePage;
}

void MainFrame::showAboutPage()
{
    if (!m_aboutView)
        m_aboutView = new AboutView(m_context, this);
    showInRightPane(m_aboutView);
    m_aboutView->viewWillAppear();
    broadcastAppearance();
}

void MainFrame::showLicensePage()
{
    if (!m_licenseView)
        m_licenseView = new LicenseView(m_context);
    showInRightPane(m_licenseView);
    m_licenseView->viewWillAppear();
    broadcastAppearance();
}

void MainFrame::showTermsPage()
{
    if (!m_termsView)
        m_termsView = new TermsView(m_context);
    showInRightPane(m_termsView);
    m_termsView->viewWillAppear(false);
    broadcastAppearance();
}

void MainFrame::showAudioSettingPage()
{
    if (!m_audioSettingView)
        m_audioSettingView = new AudioSettingView(m_context);
    showInRightPane(m_audioSettingView);
    m_audioSettingView->viewWillAppear();
    broadcastAppearance();
}

void MainFrame::showBlankDetail()
{
    showInRightPane(ensureBlankPage());
    broadcastAppearance();
}

void MainFrame::clearContactDetail()
{
    // Only the address list's detail is cleared; on other tabs the right pane is left alone.
    if (showsAddressList())
        showBlankDetail();
}

bool MainFrame::showsAddressList() const
{
    return m_currentListName == QLatin1String(listName(AddressTab));
}

void MainFrame::resetLists()
{
    // Lists that were never created are skipped; the directory and the online status are reset
    // either way.
    if (m_addressView)
        m_addressView->clearContacts();
    if (m_historyView)
        m_historyView->clearHistory();
    if (m_context.directory)
        m_context.directory->clear();
    m_statusBar->hideOnlineStatusView();
}

void MainFrame::slot_update_ui_appearance(bool bDark)
{
    QuickView::slot_update_ui_appearance(bDark);
    // The splitter handle and the blank page carry their own style sheets, so they are restyled
    // here alongside the document.
    m_splitter->setStyleSheet(QString::fromLatin1(bDark ? kSplitterDark : kSplitterLight));
    applyBlankPageStyle(bDark);
}

void MainFrame::applyBlankPageStyle(bool dark)
{
    if (m_blankPage)
        m_blankPage->setStyleSheet(QString::fromLatin1(dark ? kBlankDark : kBlankLight));
}

void MainFrame::followAppearance(DetailPane *detail)
{
    connect(Appearance::instance(), &Appearance::changed, detail, &DetailPane::slot_update_ui_appearance);
}

void MainFrame::broadcastAppearance()
{
    Appearance::instance()->broadcast();
}

void MainFrame::reloadContacts(int id, bool isStaff)
{
    // Reloads are passed on only to a list view that has already been created.
    if (m_addressView)
        m_addressView->slot_reload_contacts(id, isStaff);
}

void MainFrame::reloadHistory()
{
    if (m_historyView)
        m_historyView->slot_reload_history();
}
