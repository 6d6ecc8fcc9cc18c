#pragma once

#include "api/mainviewhost.h"
#include "base/programversion.h"
#include "app/linktarget.h"
#include "sip/sipphoneoptions.h"
#include "views/main/mainscreencontext.h"
#include "views/main/mainscreenhost.h"
#include "views/main/pagelinktarget.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <chrono>
#include <functional>

class DesktopNotifications;
class Directory;
class Logger;
class MainFrame;
class MissedCallNotifier;
class LoginView;
class PopupWindow;
class QAction;
class MprisCallKeys;
class QMediaDevices;
class QMenu;
class QSettings;
class QStackedWidget;
class QTimer;
class SettingData;
class TermsView;
class CallSession;
class EngineSettings;
class SignInWebScreen;

// The program's hub: owns the settings store and account-server client, the configuration file
// (data/default.ini: window sizes, splitter states), the full-window screens (terms, login, sign-in
// web page, main frame), the call popup window and the tray icon; shows the screen that fits the sign-in state,
// routes the engine's call signals to the popup window, follows the system's dark mode and audio
// devices, and signs the user out when the program's version changed. Exactly one exists; every
// other class reaches it through instance(). GUI thread only.
class MainWindow : public QMainWindow,
                   public MainViewHost,
                   public MainScreenHost,
                   public LinkTarget,
                   public PageLinkTarget {
    Q_OBJECT
public:
    static constexpr const char *kVersion = kProgramVersion;
    // How long a link given to the program's first start waits for the user to be signed in and the
    // SIP account to be registered before it is dropped.
    static constexpr std::chrono::milliseconds kStartLinkWait = std::chrono::seconds(60);
    // The icon theme's name of the program's icon (installed under share/icons/hicolor).
    static constexpr const char *kIconName = "vantuai";

    explicit MainWindow(Logger *logger, QWidget *parent = nullptr);
    ~MainWindow() override;

    static MainWindow *instance();

    SettingData *settingData() const { return m_settings; }
    // The company directory of the signed-in account, shared by the screens that show it.
    Directory *directory() const { return m_directory; }
    QSettings *config() const { return m_config; }
    MainFrame *mainFrame() const { return m_mainFrame; }
    PopupWindow *popupWindow() const { return m_popup; }
    QString screenName() const { return m_screenName; }
    QWidget *currentScreen() const;

    // MainViewHost, MainScreenHost
    void updateMainView() override;
    void openKeypad() override;
    void audioDevicesChosen() override;
    void showVersionAlert(const QString &message, const QString &url, bool forced) override;
    // LinkTarget
    void bringToFront() override;
    void redavUVClineProtocol(const QString &text) override;
    // PageLinkTarget: the detail pages' "devizo" links.
    void reloadHistoryFromPage() override;
    void reloadContactsFromPage(int id, bool isStaff) override;

    void showLoginView() override;
    void requestExit() override;
    // The sign-in web screen (single sign-on) loading url; redirectUri is the page it hands back.
    void openWebView(const QString &url, const QString &redirectUri) override;
    SignInWebScreen *webView() const { return m_webView; }
    void clearLogin() override;

    // The call popup window.
    void change_to_dialerView();
    void change_to_onCallView(bool center);
    void bring_PopupWindow_toTop();
    void setPopupWindowStayTop(bool on);
    void hidePopupWindow();
    void showTransferPage();
    // The confirmation of a transfer the far end reported accepted or done.
    void showTransferDone(const QString &targetName);
    CallSession *callSession() const { return m_calls; }
    // What the main screens get: the stores, the session objects and this window's interfaces.
    MainScreenContext screenContext();

    void writeLog(const QString &text, int level = 1);
    bool isSystemDarkMode() const;
    // Emits signal_update_ui_appearance with the current setting, so that views just created or
    // re-attached are in step.
    void broadcastAppearance();

    // Forwards to the main frame; nothing (or -1) while there is none.
    void showContactDetail(int id, bool isStaff);
    void showBlankDetail();
    void clearContactDetail();
    void showHistoryDetail(int id);
    int currentTab() const override;
    // A missed-call notice was clicked: the window comes forward on 履歴 (the history list, when signed
    // in).
    void showHistoryFromNotice();
    // Whether the window is in the user's sight: shown, not minimised, the active window.
    bool isInSight() const;

    // Choice of the default devices at first start (no device settings stored yet).
    void useDefaultDevices();

    // Start-up shows the window, or with `background` (the start at login) leaves it in the tray, or
    // minimised where the desktop has no tray.
    void showAtStart(bool background);
    // A system tray (StatusNotifierItem host or XEmbed tray) is there to hold the program while its
    // window is hidden. Without one, closing the window minimises it instead.
    static bool hasSystemTray();
    // SIGTERM or SIGINT (the session ends, Ctrl+C): the event loop ends without the confirmation; the
    // engine stops with the window's destruction.
    void endForTermination();
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    // The link a first start was given: carried out (as a second start's hand-over is) once the user
    // is signed in and the SIP account registered, or dropped after `wait` with a log line and a
    // message. A later call replaces a link still waiting. The wait is a parameter for tests.
    void keepStartLink(const QString &text, std::chrono::milliseconds wait = kStartLinkWait);
    QString pendingStartLink() const { return m_startLink; }
    // The message shown when a start link is dropped; %1 the link, %2 the wait in seconds.
    static QString startLinkDroppedText();

    // Seam for tests: the engine's options (before construction).
    static void setEngineOptions(const SipPhoneOptions &options);

Q_SIGNALS:
    void signal_update_ui_appearance(bool bDark);
    void signal_audio_devices_changed();
    void signal_reload_history();
    void signal_reload_contacts(int id, bool isStaff);
    void signal_update_audio_device();

public Q_SLOTS:
    void slot_right_menu_exit_clicked();
    void slot_audio_output_changed();
    void slot_audio_input_changed();
    void slot_darkmode_timer();
    void slot_system_tray_icon_clicked(QSystemTrayIcon::ActivationReason reason);
    void slot_call_incoming();
    void slot_call_outcoming();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Ends the program the normal way: the engine ends its calls and stops, the window closes and the
    // event loop ends (start-up then clears the run marker). Exit menu and forced update.
    void quitProgram();
    void openUpdateLink(const QString &url);
    void createTrayIcon();
    void saveScreenSize();
    void applyScreenSize(const QString &name, QSize minimum, QSize fallback);
    void showScreen(QWidget *screen, const QString &name);
    void checkVersionChange();
    PopupWindow *ensurePopupWindow();
    void placePopupWindow(bool center);
    void raisePopupWindow();
    void dialLink(const QString &number, const QString &displayName, const QString &organization,
                  const QString &calloutNumber);
    void followDeviceChange(bool output);
    void tryStartLink();
    void dropStartLink();

    Logger *m_logger;
    SettingData *m_settings;
    Directory *m_directory;
    QSettings *m_config;
    bool m_closing = false;
    QStackedWidget *m_stack;
    TermsView *m_termsView = nullptr;
    LoginView *m_loginView = nullptr;
    SignInWebScreen *m_webView = nullptr;
    MainFrame *m_mainFrame = nullptr;
    PopupWindow *m_popup = nullptr;
    QString m_screenName;
    QMediaDevices *m_mediaDevices;
    MprisCallKeys *m_mediaKeys;
    QMenu *m_trayMenu;
    QSystemTrayIcon *m_trayIcon;
    QAction *m_openAction;
    QMenu *m_contextMenu;
    QAction *m_exitAction;
    QTimer *m_deviceTimer;
    QTimer *m_darkModeTimer;
    CallSession *m_calls = nullptr;
    EngineSettings *m_engineSettings = nullptr;
    QString m_startLink;
    QTimer *m_startLinkTimer = nullptr;
    DesktopNotifications *m_notices = nullptr;
    MissedCallNotifier *m_missedCalls = nullptr;
};
