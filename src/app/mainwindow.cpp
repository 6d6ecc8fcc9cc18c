/*
 * Main window of the phone program. It builds the settings store, the SIP engine wrappers and the
 * tray, and keeps a stack of screens (terms, login, web sign-in, main frame) that updateMainView
 * chooses from stored account flags. It saves and restores each screen's size under its name. It
 * creates the call popup window on first need, and carries out links from LinkCommand. A link
 * received at start waits until sign-in and registration, or is dropped when its timer runs out.
 * It also polls the colour scheme and follows audio device changes. Exit goes through quitProgram,
 * which sets m_closing so that closeEvent lets the window close.
 */
#include "app/mainwindow.h"

#include "api/settingdata.h"
#include "app/callsoundplayer.h"
#include "app/linkcommand.h"
#include "app/popupwindow.h"
#include "app/windowsizememory.h"
#include "base/apppaths.h"
#include "base/logger.h"
#include "platform/browser.h"
#include "platform/defaultaudiodevice.h"
#include "platform/desktopnotifications.h"
#include "platform/mpriscallkeys.h"
#include "platform/registryvalues.h"
#include "platform/screenplacement.h"
#include "platform/themesource.h"
#include "session/callsession.h"
#include "session/enginesettings.h"
#include "serviceconfig.h"
#include "session/directory.h"
#include "sip/devicerules.h"
#include "sip/sipphone.h"
#include "storage/settingkeys.h"
#include "views/calls/missedcallnotifier.h"
#include "views/calls/oncallview.h"
#include "views/common/appearance.h"
#include "views/common/signinwebscreen.h"
#include "views/common/webpages.h"
#include "views/main/loginview.h"
#include "views/main/mainframe.h"
#include "views/main/termsview.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QMediaDevices>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <utility>

#include <linphone/core.h>

namespace {
// Set by the constructor and cleared by the destructor of the same window; instance() returns it.
MainWindow *g_mainWindow = nullptr;

// -1: not read yet, so that the first timer tick always reports.
int g_cachedDarkMode = -1;

SipPhoneOptions &engineOptions()
{
    // Filled by setEngineOptions; it must be set before the window is built, since the constructor
    // hands it to SipPhone::configure.
    static SipPhoneOptions options;
    return options;
}

const QString kTermsScreen = QStringLiteral("termsview");
const QString kLoginScreen = QStringLiteral("loginview");
const QString kWebScreen = QStringLiteral("webview");
const QString kMainScreen = QStringLiteral("MainFram"); // the stored keys have always been spelled so
} // namespace

MainWindow::MainWindow(Logger *logger, QWidget *parent) : QMainWindow(parent), m_logger(logger)
{
    // Set first, so that code reached from the constructor can already find the window through
    // instance().
    g_mainWindow = this;

    // Per-screen window sizes live in this file, apart from the account and device settings.
    m_config = new QSettings(AppPaths::dataFile(QStringLiteral("default.ini")), QSettings::IniFormat, this);
    QDir().mkpath(AppPaths::logDir());
    m_settings = new SettingData(AppPaths::dataFile(QStringLiteral("sftpdata")), this, this);
    m_directory = new Directory(m_settings, this);
    // A first start has no server address: the built-in default is stored before the engine is
    // configured from these settings.
    if (m_settings->getAccounts().value(SettingKeys::serverAddr).isEmpty()) {
        SettingsMap accounts = m_settings->getAccounts();
        accounts[SettingKeys::serverAddr] = QString::fromUtf8(ServiceConfig::kDefaultServerAddr);
        m_settings->save_accounts(accounts);
    }
    // configure must run before instance(), which returns the engine built from these settings and
    // options.
    SipPhone::configure(m_settings, engineOptions());
    SipPhone *engine = SipPhone::instance();
    m_calls = new CallSession(engine, this);
    m_engineSettings = new EngineSettings(engine, this);
    connect(this, &MainWindow::signal_audio_devices_changed, m_engineSettings, &EngineSettings::devicesChanged);
    // The tray actions are created here; the context menu below adds m_exitAction, so this call
    // must come first.
    createTrayIcon();

    m_stack = new QStackedWidget(this);
    setCentralWidget(m_stack);
    // Needs m_calls, m_engineSettings and m_directory for screenContext(). Its tryStartLink
    // returns at once, because m_startLink is still empty here, before the timer below exists.
    updateMainView();

    setWindowTitle(tr("ヴァントゥAI"));
    setWindowIcon(QIcon(QStringLiteral(":/images/zezadaradezed.ico")));

    m_contextMenu = new QMenu(this);
    m_contextMenu->addAction(m_exitAction);

    connect(m_calls, &CallSession::callIncoming, this, &MainWindow::slot_call_incoming);
    connect(m_calls, &CallSession::callOutgoing, this, &MainWindow::slot_call_outcoming);
    connect(m_calls, &CallSession::consultationStarted, this, &MainWindow::showTransferPage);
    connect(m_calls, &CallSession::transferSucceeded, this, &MainWindow::showTransferDone);
    // A link kept from the start waits for the registration that follows the sign-in.
    connect(m_calls, &CallSession::registrationChanged, this, &MainWindow::tryStartLink);
    m_startLinkTimer = new QTimer(this);
    m_startLinkTimer->setSingleShot(true);
    // Runs out only while a start link is still waiting; tryStartLink stops it when the link is
    // carried out.
    connect(m_startLinkTimer, &QTimer::timeout, this, &MainWindow::dropStartLink);
    // The headset's call button and the media keys follow the engine's calls and act through the
    // in-call page's buttons.
    m_mediaKeys = new MprisCallKeys(this);
    connect(m_calls, &CallSession::callChanged, m_mediaKeys, [this] {
        // The keys get the engine's state on every call change, so they know whether to offer
        // answer or hang up.
        m_mediaKeys->setCall(m_calls->isRinging(), m_calls->inCall());
    });
    connect(m_mediaKeys, &MprisCallKeys::answerPressed, this, [this] {
        // Without a popup or its in-call page, the key press does nothing.
        if (OnCallView *page = m_popup ? m_popup->onCallView() : nullptr)
            page->slot_answerbutton_click();
    });
    connect(m_mediaKeys, &MprisCallKeys::hangupPressed, this, [this] {
        if (OnCallView *page = m_popup ? m_popup->onCallView() : nullptr)
            page->slot_hangupbutton_click();
    });
    // A call missed while the window is out of sight is told through a desktop notice; clicking it
    // brings the window forward on the history.
    m_notices = new DesktopNotifications(this);
    // The notifier asks the window each time whether it is seen, so only calls missed while it is
    // hidden, minimised or inactive raise a notice.
    m_missedCalls = new MissedCallNotifier(m_calls, m_notices, [this] { return isInSight(); }, this);
    connect(m_missedCalls, &MissedCallNotifier::historyWanted, this, &MainWindow::showHistoryFromNotice);
    m_mediaDevices = new QMediaDevices(this);
    connect(m_mediaDevices, &QMediaDevices::audioInputsChanged, this, &MainWindow::slot_audio_input_changed);
    connect(m_mediaDevices, &QMediaDevices::audioOutputsChanged, this, &MainWindow::slot_audio_output_changed);
    m_deviceTimer = new QTimer(this);
    m_deviceTimer->setSingleShot(true);
    // Single-shot and restarted by followDeviceChange, so a burst of device changes reinitialises
    // the sound devices once, 100 ms after the last one.
    connect(m_deviceTimer, &QTimer::timeout, this, [] {
        if (g_SipPhone)
            g_SipPhone->init_sound_devices();
    });
    // Every screen follows the scheme through Appearance; the window's own signal stays for its owner.
    connect(this, &MainWindow::signal_update_ui_appearance, Appearance::instance(), &Appearance::changed);
    m_darkModeTimer = new QTimer(this);
    connect(m_darkModeTimer, &QTimer::timeout, this, &MainWindow::slot_darkmode_timer);
    // Polled every second; slot_darkmode_timer signals only when the scheme differs from the last
    // reading.
    m_darkModeTimer->start(1000);

    // No stored devices, as at a first start: the system defaults are chosen once the engine
    // reports its device lists.
    if (m_settings->getDevices().isEmpty())
        useDefaultDevices();
    m_settings->checkVersion();
}

MainWindow::~MainWindow()
{
    qDebug() << "~MainWindow()";
    // Stopped first, so no appearance signal reaches screens that are being deleted.
    m_darkModeTimer->stop();
    // The engine goes before the popup, whose sound player it was given as sink.
    SipPhone::destroyInstance();
    // Saved while m_screenName still names the screen that is shown.
    saveScreenSize();
    // The popup has no parent, so the window deletes it itself.
    delete m_popup;
    m_popup = nullptr;
    // Deleting the stack deletes every screen added to it, so the screen pointers are cleared
    // without deleting them again.
    delete m_stack;
    m_mainFrame = nullptr;
    m_termsView = nullptr;
    m_loginView = nullptr;
    m_webView = nullptr;
    m_config->sync();
    delete m_settings;
    m_settings = nullptr;
    // Cleared only if it still points here, so a later window's pointer is left alone.
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    qDebug() << "~MainWindow() end";
}

MainWindow *MainWindow::instance()
{
    return g_mainWindow;
}

void MainWindow::setEngineOptions(const SipPhoneOptions &options)
{
    engineOptions() = options;
}

QWidget *MainWindow::currentScreen() const
{
    return m_stack->currentWidget();
}

void MainWindow::createTrayIcon()
{
    m_openAction = new QAction(QStringLiteral("開く"), this);
    // showNormal restores the window from the tray or from minimised.
    connect(m_openAction, &QAction::triggered, this, &QWidget::showNormal);
    m_exitAction = new QAction(QStringLiteral("終了"), this);
    connect(m_exitAction, &QAction::triggered, this, &MainWindow::slot_right_menu_exit_clicked);
    m_trayMenu = new QMenu(this);
    m_trayMenu->addAction(m_openAction);
    m_trayMenu->addAction(m_exitAction);
    // The icon theme's program icon (the package installs it), so that the tray draws it at its own
    // size and in the desktop's style; the built-in image where the theme has none.
    m_trayIcon = new QSystemTrayIcon(
        QIcon::fromTheme(QLatin1String(kIconName), QIcon(QStringLiteral(":/images/zezadaradezed.ico"))), this);
    m_trayIcon->setToolTip(QStringLiteral("RedavUV"));
    m_trayIcon->setContextMenu(m_trayMenu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::slot_system_tray_icon_clicked);
    m_trayIcon->show();
}

void MainWindow::writeLog(const QString &text, int level)
{
    if (m_logger)
        m_logger->log(text, level);
}

// ---- screens ---------------------------------------------------------------------------------------

void MainWindow::saveScreenSize()
{
    // Before any screen has been shown there is no name to store the size under.
    if (m_screenName.isEmpty())
        return;
    WindowSizeMemory::store(m_config, m_screenName, size());
}

void MainWindow::applyScreenSize(const QString &name, QSize minimum, QSize fallback)
{
    // An invalid size, as QSize() from openWebView, keeps the minimum set earlier.
    if (minimum.isValid())
        setMinimumSize(minimum);
    // The size stored for this screen name, or the fallback when none is stored.
    resize(WindowSizeMemory::stored(m_config, name, fallback));
    // Written to disk at once, so the stored sizes survive a crash.
    m_config->sync();
}

void MainWindow::showScreen(QWidget *screen, const QString &name)
{
    // Each screen is added once and then only made current again.
    if (m_stack->indexOf(screen) < 0)
        m_stack->addWidget(screen);
    m_stack->setCurrentWidget(screen);
    // The next saveScreenSize stores the size under this name, that is, under the screen being
    // left.
    m_screenName = name;
}

void MainWindow::updateMainView()
{
    const SettingsMap accounts = m_settings->getAccounts();
    // Before switching, so the old screen's size is saved under its own name.
    saveScreenSize();
    QSize minimum(270, 480);
    QSize fallback(270, 480);
    // First unmet step wins: terms not accepted gives the terms screen, not signed in gives login,
    // otherwise the main frame.
    if (accounts.value(SettingKeys::termsAlert) != QLatin1String("true")) {
        if (!m_termsView)
            m_termsView = new TermsView(screenContext());
        m_termsView->viewWillAppear(true);
        showScreen(m_termsView, kTermsScreen);
    } else if (accounts.value(SettingKeys::accountLogin) != QLatin1String("true")) {
        if (!m_loginView)
            m_loginView = new LoginView(screenContext());
        m_loginView->viewWillAppear();
        showScreen(m_loginView, kLoginScreen);
    } else {
        if (!m_mainFrame) {
            m_mainFrame = new MainFrame(screenContext());
            // Connected only when the frame is created, so the reload signals are never delivered
            // twice.
            connect(this, &MainWindow::signal_reload_contacts, m_mainFrame, &MainFrame::reloadContacts);
            connect(this, &MainWindow::signal_reload_history, m_mainFrame, &MainFrame::reloadHistory);
        }
        showScreen(m_mainFrame, kMainScreen);
        // The main frame needs a larger window than the 270 by 480 of the terms and login screens.
        minimum = fallback = QSize(672, 520);
        m_settings->getOnLineStatus();
        m_mainFrame->showAddressList();
    }
    // m_screenName now names the new screen, so the size restored is that screen's own.
    applyScreenSize(m_screenName, minimum, fallback);
    // A start link kept while signed out can run as soon as the main frame is reached with a
    // registered line.
    tryStartLink();
}

MainScreenContext MainWindow::screenContext()
{
    MainScreenContext context;
    context.settings = m_settings;
    context.config = m_config;
    context.calls = m_calls;
    context.engine = m_engineSettings;
    context.directory = m_directory;
    context.host = this;
    context.pageLinks = this;
    return context;
}

void MainWindow::openKeypad()
{
    // While a call is going on, the keypad button only raises the popup already on screen.
    if (m_calls->isIdle())
        change_to_dialerView();
    else
        bring_PopupWindow_toTop();
}

void MainWindow::audioDevicesChosen()
{
    Q_EMIT signal_update_audio_device();
}

void MainWindow::showLoginView()
{
    saveScreenSize();
    if (!m_loginView)
        m_loginView = new LoginView(screenContext());
    m_loginView->viewWillAppear();
    showScreen(m_loginView, kLoginScreen);
    // Stored under the login name with the same 270 by 480 minimum and fallback as updateMainView
    // uses.
    applyScreenSize(kLoginScreen, QSize(270, 480), QSize(270, 480));
}

void MainWindow::openWebView(const QString &url, const QString &redirectUri)
{
    writeLog(QStringLiteral("[MainWindow] openWebView"));
    saveScreenSize();
    if (!m_webView) {
        WebPages *pages = WebPages::get();
        // Without web pages the web screen is never created, so a later call tries again.
        if (!pages) {
            // Not waited for: the sign-in flow goes on, and the login screen stays usable.
            auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("エラー"), WebPages::kUnavailableText,
                                        QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
            return;
        }
        // Created once and kept in the stack; later sign-ins reuse it.
        m_webView = pages->newSignInScreen(m_settings);
        // The sign-in pages need room: the window never gets smaller than this while they are shown.
        setMinimumSize(400, 600);
        resize(400, 600);
    }
    showScreen(m_webView, kWebScreen);
    applyScreenSize(kWebScreen, QSize(), QSize(400, 600)); // the minimum size stays
    // Opened after the screen is shown and sized.
    m_webView->open(url, redirectUri);
    writeLog(QStringLiteral("[MainWindow] openWebView end"));
}

void MainWindow::clearLogin()
{
    SettingsMap accounts = m_settings->getAccounts();
    // Signing out clears the tokens and the outbound numbers, so the next sign-in starts without
    // them.
    accounts[SettingKeys::accountLogin] = QStringLiteral("false");
    accounts[SettingKeys::cookie] = QString();
    accounts[SettingKeys::accessToken] = QString();
    accounts[SettingKeys::refreshToken] = QString();
    accounts[SettingKeys::lastUsedOutlinePhoneNumber] = QString();
    accounts[SettingKeys::outlinePhoneNumberCount] = QStringLiteral("0");
    m_settings->save_accounts(accounts);
    // The engine re-registers with the cleared account.
    if (g_SipPhone)
        g_SipPhone->requestReRegister();
    if (m_mainFrame)
        m_mainFrame->resetLists();
    // Any popup window is closed too.
    hidePopupWindow();
}

void MainWindow::showVersionAlert(const QString &message, const QString &url, bool forced)
{
    QMessageBox box(QMessageBox::Question, QString(), message);
    box.setTextFormat(Qt::PlainText); // the server's text, never markup
    QPushButton *update = box.addButton(QStringLiteral("更新"), QMessageBox::YesRole);
    // A forced update offers only the update button, so the box cannot be dismissed without it.
    if (!forced)
        box.addButton(QStringLiteral("キャンセル"), QMessageBox::NoRole);
    box.setWindowFlags(box.windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
    // A forced update opens the link even when the box was closed without a button.
    if (forced || box.clickedButton() == update)
        openUpdateLink(url);
    if (forced) {
        // The same way out as the exit menu: the engine ends its calls and stops, then the event loop
        // ends and start-up clears the run marker.
        writeLog(QStringLiteral("[MainWindow] forced update: quitting"));
        quitProgram();
    }
}

// The link comes from the account server: only an https address goes to the browser.
void MainWindow::openUpdateLink(const QString &url)
{
    const QUrl link(url, QUrl::StrictMode);
    // A relative address or one without a host is refused, like any other scheme.
    if (link.isValid() && link.scheme() == QLatin1String("https") && !link.host().isEmpty()) {
        Browser::openUrl(link);
        return;
    }
    // Refused links are logged at level 2.
    writeLog(QStringLiteral("[MainWindow] update link refused, not an https URL: ") + url, 2);
}

// ---- version change ---------------------------------------------------------------------------------

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Checked each time the window becomes active, not only at start.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        checkVersionChange();
}

void MainWindow::checkVersionChange()
{
    SettingsMap accounts = m_settings->getAccounts();
    const QString stored = accounts.value(SettingKeys::appVersion);
    // Same version as stored: nothing to do.
    if (stored == QLatin1String(kVersion))
        return;
    writeLog(QStringLiteral("[MainWindow] AppVersionChanged:") + stored + QStringLiteral(" to:") +
             QLatin1String(kVersion));
    // The new version is stored before signing out, so the next activation finds it equal and does
    // not sign out again.
    accounts[SettingKeys::appVersion] = QLatin1String(kVersion);
    m_settings->save_accounts(accounts);
    // Only a signed-in account is signed out after a version change.
    if (accounts.value(SettingKeys::accountLogin) == QLatin1String("true")) {
        // Later: this runs inside the activation change, which may still address the popup window.
        if (m_popup) {
            // The engine is given no sound sink before the popup that owns the player goes away.
            if (g_SipPhone)
                g_SipPhone->setCallSoundSink(nullptr);
            m_popup->deleteLater();
            // Cleared at once, so ensurePopupWindow creates a new popup on the next call.
            m_popup = nullptr;
        }
        clearLogin();
        updateMainView();
    }
}

// ---- popup window -----------------------------------------------------------------------------------

PopupWindow *MainWindow::ensurePopupWindow()
{
    if (!m_popup) {
        // No parent: the destructor and checkVersionChange delete it themselves.
        m_popup = new PopupWindow(m_calls, m_settings, m_directory, m_config);
        if (g_SipPhone)
            g_SipPhone->setCallSoundSink(m_popup->callSoundPlayer());
        connect(this, &MainWindow::signal_audio_devices_changed, m_popup, &PopupWindow::slot_audio_devices_changed);
        // Both signals lead to the same slot, so the popup refreshes its device lists on either.
        connect(this, &MainWindow::signal_update_audio_device, m_popup, &PopupWindow::slot_audio_devices_changed);
    }
    return m_popup;
}

void MainWindow::raisePopupWindow()
{
    // A minimised popup is restored first; raise alone would leave it minimised.
    if (m_popup->isMinimized())
        m_popup->showNormal();
    m_popup->activateWindow();
    m_popup->raise();
}

void MainWindow::change_to_dialerView()
{
    qDebug() << "change_to_dialerView";
    if (!m_popup) {
        // A new popup is not placed here.
        ensurePopupWindow(); // placed at the pointer on construction
    } else if (m_popup->isVisible()) {
        raisePopupWindow();
    } else {
        // A hidden popup is placed again before being shown.
        m_popup->placeWindow(false);
    }
    // Any of the three paths may leave the popup partly off the screen, so it is moved back on.
    ScreenPlacement::keepOnScreen(m_popup);
    m_popup->showDialer();
    m_popup->show();
}

void MainWindow::change_to_onCallView(bool center)
{
    qDebug() << "[MainWindow] change_to_onCallView";
    // Only a popup that is hidden or new is placed; a shown popup keeps its place and is only
    // raised.
    if (m_popup && m_popup->isVisible()) {
        raisePopupWindow();
    } else if (m_popup) {
        m_popup->placeWindow(center);
    } else {
        ensurePopupWindow();
        // A new popup is placed again only when the call asks for the centre.
        if (center)
            m_popup->placeWindow(true);
    }
    m_popup->showOnCallView();
    m_popup->show();
}

void MainWindow::bring_PopupWindow_toTop()
{
    qDebug() << "bring_PopupWindow_toTop";
    // A hidden or missing popup stays so: only a visible one is raised.
    if (!m_popup || !m_popup->isVisible())
        return;
    raisePopupWindow();
    ScreenPlacement::keepOnScreen(m_popup);
}

void MainWindow::setPopupWindowStayTop(bool on)
{
    qDebug() << "setPopupWindowStayTop" << on;
    if (!m_popup)
        return;
    // In Qt, changing a window flag hides the window, so show() brings it back.
    m_popup->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    m_popup->show();
}

void MainWindow::hidePopupWindow()
{
    qDebug() << "hidePopupWindow";
    if (m_popup)
        m_popup->close();
}

void MainWindow::showTransferPage()
{
    // Created if needed, since a consultation call may start without a popup.
    ensurePopupWindow()->showTransferView();
}

void MainWindow::slot_call_incoming()
{
    change_to_onCallView(true);
    // An incoming call keeps the popup above other windows; an outgoing one does not.
    setPopupWindowStayTop(true);
}

void MainWindow::slot_call_outcoming()
{
    change_to_onCallView(true);
}

// The far end reported the transfer accepted (blind) or done (attended).
void MainWindow::showTransferDone(const QString &targetName)
{
    writeLog(QStringLiteral("[MainWindow] transfer done: ") + targetName);
    QMessageBox box(QMessageBox::Information, QStringLiteral("確認"),
                    targetName + QStringLiteral("に転送しました   "), QMessageBox::Yes);
    box.setTextFormat(Qt::PlainText); // the name comes from the directory or the far end
    box.setWindowFlags(Qt::WindowStaysOnTopHint);
    box.setWindowIcon(QIcon(QStringLiteral(":/images/zezadaradezed.ico")));
    box.exec();
}

// ---- links ------------------------------------------------------------------------------------------

void MainWindow::bringToFront()
{
    // Restored first, since raise and activate alone leave a minimised window down.
    if (isMinimized())
        showNormal();
    show();
    activateWindow();
    raise();
}

// ---- the first start's link ------------------------------------------------------------------------------

QString MainWindow::startLinkDroppedText()
{
    return QStringLiteral("起動時に受け取ったリンク「%1」は、%2秒以内にサインインと電話回線の登録が"
                          "完了しなかったため、実行しませんでした。サインインの後、もう一度リンクを開いてください。");
}

void MainWindow::keepStartLink(const QString &text, std::chrono::milliseconds wait)
{
    // An empty link clears nothing and starts no timer.
    if (text.isEmpty())
        return;
    m_startLink = text;
    writeLog(QStringLiteral("[MainWindow] start link kept until signed in and registered: ") + text);
    // A second link replaces the first and restarts the wait.
    m_startLinkTimer->start(wait);
    // Already signed in and registered (a start link given to a window opened later): at once, but
    // from the event loop, as a hand-over would arrive.
    QTimer::singleShot(0, this, &MainWindow::tryStartLink);
}

void MainWindow::tryStartLink()
{
    if (m_startLink.isEmpty())
        return;
    // Both must hold: signed in, and the line registered; otherwise the link waits for the next
    // registration change or for the timer.
    if (m_settings->getAccounts().value(SettingKeys::accountLogin) != QLatin1String("true") ||
        m_calls->registrationState() != LinphoneRegistrationOk)
        return;
    // Cleared before the link runs, so a registration change during it cannot carry it out twice.
    const QString text = std::exchange(m_startLink, QString());
    m_startLinkTimer->stop();
    writeLog(QStringLiteral("[MainWindow] start link carried out: ") + text);
    redavUVClineProtocol(text);
}

void MainWindow::dropStartLink()
{
    if (m_startLink.isEmpty())
        return;
    const QString text = std::exchange(m_startLink, QString());
    // Rounded up to whole seconds for the log and the box: 30000 ms gives 30, 1500 ms gives 2.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(m_startLinkTimer->intervalAsDuration()).count();
    writeLog(QStringLiteral("[MainWindow] start link dropped, not signed in and registered within %1 s: ").arg(seconds) +
             text);
    // Not waited for: the program goes on (the user may be signing in right now).
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("確認"),
                                startLinkDroppedText().arg(text).arg(seconds), QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText); // the link comes from outside
    box->setWindowIcon(QIcon(QStringLiteral(":/images/zezadaradezed.ico")));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool MainWindow::isInSight() const
{
    // Hidden, minimised or inactive all count as out of sight for missed-call notices.
    return isVisible() && !isMinimized() && isActiveWindow();
}

void MainWindow::showHistoryFromNotice()
{
    bringToFront();
    // The history list is shown only while the main frame is the current screen.
    if (m_mainFrame && m_screenName == kMainScreen)
        m_mainFrame->showHistoryList();
}

void MainWindow::redavUVClineProtocol(const QString &text)
{
    qDebug() << "[redavUVClineProtocol] paramsString: " << text;
    // Decoded here only for the debug output and the log; parse decodes the raw text itself.
    const QString decoded = LinkCommand::decode(text);
    qDebug() << "[redavUVClineProtocol] decodedString: " << decoded;
    writeLog(decoded);
    const LinkCommand command =
        LinkCommand::parse(text, m_settings->getAccounts().value(SettingKeys::lastUsedOutlinePhoneNumber));
    switch (command.kind) {
    case LinkCommand::Dial:
        // A dial link is ignored while the engine is missing or busy with a call.
        if (!g_SipPhone || !g_SipPhone->isIdle()) {
            writeLog(QStringLiteral("[redavUVClineProtocol] curcall is not end"));
            return;
        }
        // A plain dial link sends no outbound number.
        dialLink(command.number, command.displayName, command.organization, QString());
        break;
    case LinkCommand::Call:
        // A Call link is ignored the same way, without logging.
        if (!g_SipPhone || !g_SipPhone->isIdle())
            return;
        if (!command.calloutNumber.isEmpty())
            qDebug() << "[redavUVClineProtocol] callout_number: " << command.calloutNumber;
        dialLink(command.number, command.displayName, command.organization, command.calloutNumber);
        break;
    case LinkCommand::ReloadHistory:
        // Echoed on standard output, then flushed so it appears at once.
        fputs("redavuv://reload_history\n", stdout);
        fflush(stdout);
        Q_EMIT signal_reload_history();
        break;
    case LinkCommand::ReloadContacts:
        fputs("redavuv://reload_contacts\n", stdout);
        fflush(stdout);
        // -1 and true are the values this handler always sends for a reload link.
        Q_EMIT signal_reload_contacts(-1, true);
        break;
    case LinkCommand::None:
        break;
    }
}

void MainWindow::dialLink(const QString &number, const QString &displayName, const QString &organization,
                          const QString &calloutNumber)
{
    // The engine builds the address and places the call; the window does not wait for it.
    DestinationAddress details;
    details.displayName = displayName;
    details.setOrganization(organization);
    details.setCalloutNumber(calloutNumber);
    // Returns before the call is placed; the popup follows from the engine's callOutgoing signal.
    g_SipPhone->dial(number, details);
}

// ---- theme --------------------------------------------------------------------------------------------

bool MainWindow::isSystemDarkMode() const
{
    return ThemeSource::isSystemDarkMode();
}

void MainWindow::broadcastAppearance()
{
    // Sent whatever the last polled value was; the poll cache is not updated.
    Q_EMIT signal_update_ui_appearance(isSystemDarkMode());
}

void MainWindow::slot_darkmode_timer()
{
    const int dark = isSystemDarkMode() ? 1 : 0;
    // g_cachedDarkMode starts at -1, which matches neither 0 nor 1, so the first tick always
    // signals.
    if (dark == g_cachedDarkMode)
        return;
    g_cachedDarkMode = dark;
    Q_EMIT signal_update_ui_appearance(dark == 1);
}

// ---- main frame forwards ------------------------------------------------------------------------------

void MainWindow::showContactDetail(int id, bool isStaff)
{
    if (m_mainFrame)
        m_mainFrame->showContactDetail(id, isStaff);
}

void MainWindow::showBlankDetail()
{
    if (m_mainFrame)
        m_mainFrame->showBlankDetail();
}

void MainWindow::clearContactDetail()
{
    if (m_mainFrame)
        m_mainFrame->clearContactDetail();
}

void MainWindow::showHistoryDetail(int id)
{
    if (m_mainFrame)
        m_mainFrame->showHistoryDetail(id);
}

int MainWindow::currentTab() const
{
    // -1 while the main frame has not been created.
    return m_mainFrame ? m_mainFrame->currentTab() : -1;
}

void MainWindow::reloadHistoryFromPage()
{
    Q_EMIT signal_reload_history();
}

void MainWindow::reloadContactsFromPage(int id, bool isStaff)
{
    Q_EMIT signal_reload_contacts(id, isStaff);
}

// ---- audio devices -------------------------------------------------------------------------------------

void MainWindow::useDefaultDevices()
{
    const QString input = DefaultAudioDevice::defaultInputDeviceName();
    const QString output = DefaultAudioDevice::defaultOutputDeviceName();
    qDebug() << "[device] default audio input = " + input + ", output =" + output;
    // Without an engine nothing is chosen, and the devices stay unset until a later start.
    if (!g_SipPhone)
        return;
    // At first start the engine is still creating its core: the window does not wait for it, the
    // choice is made when the device lists come back to this (GUI) thread.
    g_SipPhone->getAudioDevices().then(this, [this, input, output](const QMap<QString, QStringList> &lists) {
        const QMap<QString, QString> chosen = DeviceRules::defaultDeviceChoice(
            lists.value(QStringLiteral("playback")), lists.value(QStringLiteral("capture")), output, input);
        // No choice, or the engine gone while the lists were fetched: nothing is saved.
        if (chosen.isEmpty() || !g_SipPhone)
            return;
        SettingsMap devices = m_settings->getDevices();
        for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
            devices[it.key()] = it.value();
        writeLog(QStringLiteral("[MainWindow] useDefaultDevices  playback/ringback") + devices.value(SettingKeys::playback) +
                 QStringLiteral("capture") + devices.value(SettingKeys::capture));
        m_settings->save_devices(devices);
        g_SipPhone->init_sound_devices();
    });
}

void MainWindow::followDeviceChange(bool output)
{
    if (!g_SipPhone) {
        // Without an engine the popup and settings are still told the device lists changed.
        Q_EMIT signal_audio_devices_changed();
        return;
    }
    // The engine reloads the sound cards while the window goes on; the stored choice follows the
    // system's default when the lists come back.
    g_SipPhone->getAudioDevices().then(this, [this, output](const QMap<QString, QStringList> &lists) {
        SettingsMap devices = m_settings->getDevices();
        const bool changed =
            output ? DeviceRules::applyOutputChange(devices, lists.value(QStringLiteral("playback")),
                                                    DefaultAudioDevice::defaultOutputDeviceName())
                   : DeviceRules::applyInputChange(devices, lists.value(QStringLiteral("capture")),
                                                   DefaultAudioDevice::defaultInputDeviceName());
        // Saved only when the rules changed something and the result is not empty.
        if (changed && !devices.isEmpty()) {
            if (output)
                writeLog(QStringLiteral("[MainWindow] slot_audio_output_changed playback:") +
                         devices.value(SettingKeys::playback) + QStringLiteral(" ringback:") +
                         devices.value(SettingKeys::ringback));
            else
                writeLog(QStringLiteral("[MainWindow] slot_audio_output_changed capture:") +
                         devices.value(SettingKeys::capture));
            m_settings->save_devices(devices);
            // Restarting coalesces changes that follow each other within 100 ms into one device
            // reinitialisation.
            m_deviceTimer->start(100);
        }
        // Sent whether or not the stored choice changed, so open lists always refresh.
        Q_EMIT signal_audio_devices_changed();
    });
}

void MainWindow::slot_audio_output_changed()
{
    followDeviceChange(true);
}

void MainWindow::slot_audio_input_changed()
{
    followDeviceChange(false);
}

// ---- tray, close and exit ------------------------------------------------------------------------------

void MainWindow::slot_system_tray_icon_clicked(QSystemTrayIcon::ActivationReason reason)
{
    // A click (the StatusNotifier trays of KDE and GNOME report one click and no double click) or a
    // double click (XEmbed trays) brings the window back, in front; the context menu stays on the
    // right button.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        bringToFront();
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu opens at the pointer and holds only the exit action.
    Q_UNUSED(event)
    m_contextMenu->exec(QCursor::pos());
}

bool MainWindow::hasSystemTray()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MainWindow::showAtStart(bool background)
{
    // A normal start shows the window at once.
    if (!background) {
        show();
        return;
    }
    // With a tray the window stays hidden; the tray icon brings it up.
    if (hasSystemTray()) {
        writeLog(QStringLiteral("[MainWindow] started in the background: in the tray"));
        return;
    }
    writeLog(QStringLiteral("[MainWindow] started in the background: no system tray, minimised"));
    showMinimized();
}

void MainWindow::endForTermination()
{
    // Set first, so any close that follows is accepted instead of hidden.
    m_closing = true;
    QApplication::quit();
}

void MainWindow::requestExit()
{
    slot_right_menu_exit_clicked();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Without m_closing set, closing only hides to the tray or minimises; the program keeps
    // running.
    if (!m_closing) {
        event->ignore();
        if (hasSystemTray()) {
            hide(); // to the tray
            return;
        }
        // No tray to bring the window back from (a default GNOME desktop): it stays on the taskbar.
        writeLog(QStringLiteral("[MainWindow] no system tray: the window is minimised, not hidden"));
        showMinimized();
        return;
    }
    qDebug() << "close";
    // Only quitProgram and endForTermination set m_closing, so this path runs only after one of
    // them.
    event->accept();
    QApplication::quit();
}

void MainWindow::slot_right_menu_exit_clicked()
{
    // Cleared while the box is up, so closing windows meanwhile does not end the program;
    // quitProgram sets it back.
    QApplication::setQuitOnLastWindowClosed(false);
    QMessageBox box(QMessageBox::Question, QStringLiteral("終了確認"),
                    QStringLiteral("終了しますか？") + QString(23, QLatin1Char(' ')));
    QPushButton *yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setWindowIcon(QIcon(QStringLiteral(":/images/zezadaradezed.ico")));
    box.exec();
    if (box.clickedButton() != yes) {
        // Answering no leaves the window open and closes it only to the tray again later.
        m_closing = false;
        return;
    }
    quitProgram();
}

void MainWindow::quitProgram()
{
    if (g_SipPhone) {
        g_SipPhone->stopPhone();
        // Waited for, so the engine has ended its calls before the window closes.
        g_SipPhone->wait(); // its loop ends the calls first
    }
    QApplication::setQuitOnLastWindowClosed(true);
    // Set before close(), so closeEvent accepts and quits instead of hiding.
    m_closing = true;
    close();
}
