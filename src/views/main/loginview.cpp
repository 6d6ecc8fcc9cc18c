/*
 * Runs the sign-in screen. It checks the e-mail and password and stores them before asking the
 * settings store to register the account, starts the single sign-on flows, and applies each login
 * result to the stored account, the SIP registration and the main window. m_signinPending links a
 * start to its result: each sign-in start sets it, and the result, cancel and alert-cancel
 * handlers clear it, so results not started here are dropped. The hidden server selector is driven
 * by click counting on the title and logo. Its rows are rebuilt from m_servers, which is saved
 * into the account settings on each change and at destruction.
 */
#include "views/main/loginview.h"

#include "api/settingdata.h"
#include "base/logger.h"
#include "session/callsession.h"
#include "views/main/mainscreenhost.h"
#include "serviceconfig.h"
#include "session/directory.h"
#include "storage/settingkeys.h"
#include "views/main/addserverdialog.h"
#include "views/main/serverlistmodel.h"

#include <QIcon>
#include <QMessageBox>

namespace {
namespace Texts {
// Padded to 20 characters, as the boxes have always been laid out.
const QString emailRequired = QStringLiteral("メールは必須項目です") + QString(10, QLatin1Char(' '));
const QString passwordRequired = QStringLiteral("パスワードは必須項目です") + QString(8, QLatin1Char(' '));
const QString loginFailed = QStringLiteral("ログインに失敗しました : ");
const QString errorTitle = QStringLiteral("エラー");
const QString addServerRow = QStringLiteral("サーバーの追加");
const QString deleteServerRow = QStringLiteral("サーバーの削除");
const QString cancelRow = QStringLiteral("キャンセル");
const QString logChangeServer = QStringLiteral("[LoginView] change server to ");
const QString logDestroyed = QStringLiteral("~LoginView() end");
} // namespace Texts

// This is the sign-in type stored for e-mail sign-in. Only for this type does viewWillAppear
// refill the e-mail field.
const QString kManual = QStringLiteral("Manual");
// Login results carry their success flag as text; any value other than this string counts as
// failure.
const QString kTrue = QStringLiteral("true");
// The hidden selector opens after this many logo clicks within kLogoWindowSeconds of a title click.
constexpr int kLogoClicks = 30;
constexpr qint64 kLogoWindowSeconds = 16;

// Runs a modal box with one OK button, kept above other windows, and returns once the user closes
// it.
void showBox(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, Texts::errorTitle, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText); // carries the server's message, never markup
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setWindowIcon(QIcon(QStringLiteral(":/images/zezadaradezed.ico")));
    box.exec();
}

void log(const QString &text)
{
    writeLog(text, 1);
}
} // namespace

LoginView::LoginView(const MainScreenContext &context, QWidget *parent)
    : QuickView(parent), m_context(context),
      m_logoReferenceTime(QDate(1974, 1, 1), QTime(12, 0, 0)),
      m_now([] { return QDateTime::currentDateTime(); })
{
    m_serverModel = new ServerListModel(this);
    publish(QStringLiteral("myServerList"), m_serverModel);
    loadDocument(QStringLiteral("mLoginView"), QStringLiteral("loginView.qml"));
    if (m_context.settings) {
        // The saved server list is read once here. Later changes live in m_servers and are written
        // back by saveServerList.
        m_servers = ServerList::load(m_context.settings->getAccounts());
        connect(m_context.settings, &SettingData::signal_login_result, this, &LoginView::slot_login_result);
        connect(m_context.settings, &SettingData::signal_login_cancel, this, &LoginView::slot_login_cancel);
    }
}

LoginView::~LoginView()
{
    // Any server list changes are written to the account settings before the screen goes away.
    saveServerList();
    log(Texts::logDestroyed);
}

void LoginView::slot_update_ui_appearance(bool bDark)
{
    QuickView::slot_update_ui_appearance(bDark);
}

void LoginView::viewWillAppear()
{
    // There is nothing to fill without a loaded document or a settings store.
    if (!root() || !m_context.settings)
        return;
    m_serverModel->clearRows();
    const SettingsMap accounts = m_context.settings->getAccounts();
    // Other sign-in types leave the fields as the document has them; a manual sign-in gets its
    // stored e-mail and an emptied password field.
    if (accounts.value(SettingKeys::signinType) == kManual) {
        if (QObject *email = child(QStringLiteral("emailText")))
            email->setProperty("text", accounts.value(SettingKeys::accountEmail));
        if (QObject *password = child(QStringLiteral("pwText")))
            password->setProperty("text", QString());
    }
    updateServerLabel(accounts.value(SettingKeys::serverAddr));
    rebuildServerRows();
}

// ---- e-mail sign-in and results ------------------------------------------------------------------

void LoginView::slot_loginbutton_click()
{
    // The progress bar doubles as the busy flag: while it shows, a second click does nothing.
    if (!m_context.settings || rootProperty("showprogressBar").toBool())
        return; // an e-mail sign-in is running
    QObject *emailField = child(QStringLiteral("emailText"));
    QObject *passwordField = child(QStringLiteral("pwText"));
    if (!emailField || !passwordField)
        return;
    const QString email = emailField->property("text").toString();
    const QString password = passwordField->property("text").toString();
    // Empty fields stop here with a warning, before anything is saved.
    if (email.isEmpty()) {
        showBox(QMessageBox::Warning, Texts::emailRequired);
        return;
    }
    if (password.isEmpty()) {
        showBox(QMessageBox::Warning, Texts::passwordRequired);
        return;
    }
    // The new e-mail and password are stored with the rest of the account settings. The pending
    // flag is set before registration starts, so its result is accepted.
    SettingsMap accounts = m_context.settings->getAccounts();
    accounts[SettingKeys::accountEmail] = email;
    accounts[SettingKeys::accountPassword] = password;
    m_context.settings->save_accounts(accounts);
    setRootProperty("showprogressBar", true);
    m_signinPending = true;
    m_context.settings->registerAccount(false);
}

void LoginView::slot_login_result(QMap<QString, QString> userInfo)
{
    // Results that no start on this screen is waiting for are ignored, and so is a second result
    // for the same start.
    if (!m_signinPending || !m_context.settings)
        return;
    m_signinPending = false;
    const QString message = userInfo.value(QStringLiteral("message"));
    const QString type = userInfo.value(QStringLiteral("type"));
    SettingsMap accounts = m_context.settings->getAccounts();
    // Example: a map whose success value is "false", or that has no success key at all, takes this
    // failure branch.
    if (userInfo.value(QStringLiteral("success")) != kTrue) {
        accounts[SettingKeys::accountLogin] = QStringLiteral("false");
        m_context.settings->save_accounts(accounts);
        setRootProperty("showprogressBar", false);
        setRootProperty("showAlert", false);
        showBox(QMessageBox::Critical, Texts::loginFailed + message);
        // A failed Apple sign-in also asks the host to show the login screen again.
        if (type == QLatin1String("Apple") && m_context.host)
            m_context.host->showLoginView();
        return;
    }
    accounts[SettingKeys::accountLogin] = kTrue;
    // The result's type becomes the stored sign-in type, which viewWillAppear later compares with
    // Manual.
    accounts[SettingKeys::signinType] = type;
    m_context.settings->save_accounts(accounts);
    // After a success the SIP account registers again, the directory is emptied, the outline phone
    // number is requested, and the host refreshes and raises the main window.
    if (m_context.calls)
        m_context.calls->reRegister();
    setRootProperty("showprogressBar", false);
    setRootProperty("showAlert", false);
    if (m_context.directory)
        m_context.directory->clear();
    m_context.settings->getOutlinePhoneNumber();
    if (m_context.host) {
        m_context.host->updateMainView();
        m_context.host->bringToFront();
    }
}

void LoginView::slot_login_cancel()
{
    if (!m_signinPending)
        return;
    m_signinPending = false;
    setRootProperty("showprogressBar", false);
    setRootProperty("showAlert", false);
}

// ---- single sign-on ------------------------------------------------------------------------------

void LoginView::slot_googlebutton_click()
{
    if (!m_context.settings)
        return;
    m_signinPending = true;
    setRootProperty("showAlert", true);
    m_context.settings->onGoogleSignin();
}

void LoginView::slot_applebutton_click()
{
    if (!m_context.settings)
        return;
    m_signinPending = true;
    m_context.settings->onAppleSignin();
}

void LoginView::slot_microsoftbutton_click()
{
    if (!m_context.settings)
        return;
    m_signinPending = true;
    setRootProperty("showAlert", true);
    m_context.settings->onMicrosoftSignin();
}

void LoginView::slot_alert_cancel_click()
{
    setRootProperty("showAlert", false);
    m_signinPending = false;
    // The browser sign-in is given up: its listener closes now, not when the program ends.
    if (m_context.settings)
        m_context.settings->cancelSignin();
}

// ---- hidden server selector ----------------------------------------------------------------------

void LoginView::slot_logoLabel_click()
{
    // A title click sets the start of the counting window and restarts the count.
    m_logoReferenceTime = m_now();
    m_logoClickCount = 0;
}

void LoginView::slot_logoImage_click()
{
    // Example: after a title click at 0 s, logo clicks up to 15 s count, and the 30th of them
    // opens the selector and resets the count. A click at 16 s or later resets the count instead.
    // Before any title click the reference time lies far in the past, so logo clicks do not count.
    if (m_logoReferenceTime.secsTo(m_now()) < kLogoWindowSeconds) {
        if (++m_logoClickCount >= kLogoClicks) {
            m_logoClickCount = 0;
            setRootProperty("showServerSelect", true);
        }
    } else {
        // The reference time stays: only a new click on the title re-arms the sequence.
        m_logoClickCount = 0;
    }
}

void LoginView::slot_didselect_server(QString name, QString address)
{
    log(Texts::logChangeServer + name + QStringLiteral(" address:") + address);
    // Rows are told apart by name: the cancel, add and delete rows are matched by their texts, and
    // any other row is taken as a server.
    if (name == Texts::cancelRow) {
        // In delete mode, cancel only leaves delete mode and brings back the add and delete rows;
        // otherwise it closes the selector.
        if (m_deleteMode) {
            m_deleteMode = false;
            setRootProperty("deleteServerMode", false);
            rebuildServerRows();
        } else {
            setRootProperty("showServerSelect", false);
        }
    } else if (name == Texts::addServerRow) {
        addServer();
    } else if (name == Texts::deleteServerRow) {
        m_deleteMode = true;
        setRootProperty("deleteServerMode", true);
        rebuildServerRows();
    } else if (m_deleteMode) {
        // Removes the first server with both this name and this address. Picking a server in
        // delete mode deletes it and leaves delete mode at once.
        m_servers.removeOne(ServerList::Entry{name, address});
        m_deleteMode = false;
        setRootProperty("deleteServerMode", false);
        rebuildServerRows();
        saveServerList();
    } else if (m_context.settings) {
        SettingsMap accounts = m_context.settings->getAccounts();
        // Picking a server stores its address as the account's server, and the label is then
        // refreshed from the stored value.
        accounts[SettingKeys::serverAddr] = address;
        m_context.settings->save_accounts(accounts);
        setRootProperty("showServerSelect", false);
        updateServerLabel(m_context.settings->getAccounts().value(SettingKeys::serverAddr));
    }
}

void LoginView::addServer()
{
    AddServerDialog dialog(this);
    // A rejected dialog leaves the list untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_servers.append({dialog.serverName(), dialog.serverAddress()});
    rebuildServerRows();
    saveServerList();
}

void LoginView::updateServerLabel(const QString &address)
{
    // The flag and address appear only for a server other than the default one. When the flag is
    // hidden, the address property keeps its last value.
    if (address == QString::fromUtf8(ServiceConfig::kDefaultServerAddr)) {
        setRootProperty("showServerFlag", false);
    } else {
        setRootProperty("showServerFlag", true);
        setRootProperty("serveraddr", address);
    }
}

void LoginView::rebuildServerRows()
{
    m_serverModel->clearRows();
    for (const ServerList::Entry &entry : std::as_const(m_servers))
        m_serverModel->addRow(entry.name, entry.address);
    // Delete mode lists only the servers and the cancel row, so a pick other than cancel is read
    // as a server to delete.
    if (!m_deleteMode) {
        m_serverModel->addRow(Texts::addServerRow, QString());
        m_serverModel->addRow(Texts::deleteServerRow, QString());
    }
    m_serverModel->addRow(Texts::cancelRow, QString());
}

void LoginView::saveServerList()
{
    if (!m_context.settings)
        return;
    SettingsMap accounts = m_context.settings->getAccounts();
    // ServerList::store writes the entries into the account map, and the whole map is then saved.
    ServerList::store(m_servers, accounts);
    m_context.settings->save_accounts(accounts);
}
