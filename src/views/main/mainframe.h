#pragma once

#include "views/common/quickview.h"
#include "views/main/mainscreencontext.h"

#include <functional>

class AboutView;
class AddressView;
class AudioSettingView;
class ControlView;
class DetailPane;
class Directory;
class EmptyErrorView;
class HistoryView;
class LicenseView;
class QSettings;
class QSplitter;
class SettingData;
class PageLinkTarget;
class SettingView;
class StatusBar;
class TermsView;
class WebPages;

// The main screen after sign-in: the navigation column on the left; on the right the status bar
// above a two-pane splitter. The left pane shows the current list (address book, call history or
// settings menu), the right pane a detail page or a blank page. Each list keeps its own splitter
// position in the main window's configuration file ("<list name>_SplitterState").
//
// The views are created on first use and live until the frame is destroyed; switching only moves
// them in and out of the splitter (a view taken out has no parent until it is put back). GUI thread;
// the main window owns the frame.
class MainFrame : public QuickView {
    Q_OBJECT
public:
    enum Tab { AddressTab = 0, HistoryTab = 1, SettingTab = 2 };
    static constexpr int kPaneWidth = 270;

    explicit MainFrame(const MainScreenContext &context, QWidget *parent = nullptr);
    ~MainFrame() override;

    // The reload links (of the account server's pages and of "devizo"): the list, if it was shown.
    void reloadContacts(int id, bool isStaff);
    void reloadHistory();

    // List switches (navigation column, main window).
    void showAddressList();
    void showHistoryList();
    void showSettingList();

    // Right-pane pages.
    void showContactDetail(int id, bool isStaff);
    void showHistoryDetail(int id);
    void showAboutPage();
    // The software the program is built on and its licences (linked from the about page).
    void showLicensePage();
    void showTermsPage();
    void showAudioSettingPage();
    void showBlankDetail();
    // The blank page, but only while the address list is shown (its selected contact is gone).
    void clearContactDetail();
    // Whether the address list is the list shown (its selection owns the right pane).
    bool showsAddressList() const;

    // Sign-out: empties the address and history lists, forgets the directory and hides the online
    // status picker.
    void resetLists();
    int currentTab() const { return m_currentTab; }
    // "addressView", "historyView", "settingView"; empty before the first switch.
    QString currentListName() const { return m_currentListName; }

    ControlView *controlView() const { return m_controlView; }
    // The address list; null before the first visit to its tab.
    AddressView *addressView() const { return m_addressView; }
    // The history list and the detail panes; null before their first use.
    HistoryView *historyView() const { return m_historyView; }
    DetailPane *addressDetailView() const { return m_addressDetailView; }
    DetailPane *historyDetailView() const { return m_historyDetailView; }
    StatusBar *statusBar() const { return m_statusBar; }
    QSplitter *splitter() const { return m_splitter; }

public Q_SLOTS:
    void slot_update_ui_appearance(bool bDark) override;

private:
    void switchList(Tab tab);
    QWidget *ensureListView(Tab tab);
    QWidget *ensureBlankPage();
    void showInRightPane(QWidget *view);
    void applyBlankPageStyle(bool dark);
    void broadcastAppearance();
    // Shows item id in a detail pane, made by make on first use. When the web pages cannot be loaded
    // the pane says so; its retry button asks again.
    void showDetail(DetailPane *&pane, DetailPane *(WebPages::*make)(SettingData *, PageLinkTarget *), int id,
                    bool isStaff);
    EmptyErrorView *ensureUnavailablePage();
    // The main window's theme broadcast reaches a detail pane (no document of its own).
    void followAppearance(DetailPane *detail);
    void saveSplitterState();
    void restoreSplitterState();

    MainScreenContext m_context;
    ControlView *m_controlView;
    StatusBar *m_statusBar;
    QSplitter *m_splitter;
    AddressView *m_addressView = nullptr;
    DetailPane *m_addressDetailView = nullptr;
    HistoryView *m_historyView = nullptr;
    DetailPane *m_historyDetailView = nullptr;
    QWidget *m_blankPage = nullptr;
    // Shown instead of a detail pane when the web pages module cannot be loaded.
    EmptyErrorView *m_unavailablePage = nullptr;
    std::function<void()> m_retryDetail;
    AboutView *m_aboutView = nullptr;
    TermsView *m_termsView = nullptr;
    LicenseView *m_licenseView = nullptr;
    AudioSettingView *m_audioSettingView = nullptr;
    SettingView *m_settingView = nullptr;
    QString m_currentListName;
    int m_currentTab = AddressTab;
};
