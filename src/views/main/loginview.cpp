#include "views/main/loginview.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "sip/sipphone.h"
#include "storage/settingkeys.h"

#include <QIcon>
#include <QMessageBox>

namespace {
// Padded as the boxes have always been laid out.
const QString kEmailRequired = QStringLiteral("メールは必須項目です") + QString(10, QLatin1Char(' '));
const QString kPasswordRequired = QStringLiteral("パスワードは必須項目です") + QString(8, QLatin1Char(' '));

void showBox(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QStringLiteral("エラー"), text, QMessageBox::Ok);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setWindowIcon(QIcon(QStringLiteral(":/images/zezadaradezed.ico")));
    box.exec();
}
} // namespace

LoginView::LoginView(QWidget *parent) : QuickView(parent)
{
    loadDocument(QStringLiteral("mLoginView"), QStringLiteral("loginView.qml"));
    if (MainWindow *window = MainWindow::instance()) {
        connect(window->settingData(), &SettingData::signal_login_result, this, &LoginView::slot_login_result);
        connect(window->settingData(), &SettingData::signal_login_cancel, this, &LoginView::slot_login_cancel);
    }
}

void LoginView::viewWillAppear()
{
    QObject *emailField = child(QStringLiteral("emailText"));
    QObject *passwordField = child(QStringLiteral("pwText"));
    MainWindow *window = MainWindow::instance();
    if (!emailField || !passwordField || !window)
        return;
    const SettingsMap accounts = window->settingData()->getAccounts();
    if (accounts.value(SettingKeys::signinType) == QLatin1String("Manual")) {
        emailField->setProperty("text", accounts.value(SettingKeys::accountEmail));
        passwordField->setProperty("text", QString());
    }
}

void LoginView::warn(const QString &text)
{
    showBox(QMessageBox::Warning, text);
}

void LoginView::slot_loginbutton_click()
{
    MainWindow *window = MainWindow::instance();
    QObject *emailField = child(QStringLiteral("emailText"));
    QObject *passwordField = child(QStringLiteral("pwText"));
    if (!window || !emailField || !passwordField)
        return;
    if (rootProperty("showprogressBar").toBool())
        return; // an e-mail sign-in is running
    const QString email = emailField->property("text").toString();
    const QString password = passwordField->property("text").toString();
    if (email.isEmpty()) {
        warn(kEmailRequired);
        return;
    }
    if (password.isEmpty()) {
        warn(kPasswordRequired);
        return;
    }
    SettingData *settings = window->settingData();
    SettingsMap accounts = settings->getAccounts();
    accounts[SettingKeys::accountEmail] = email;
    accounts[SettingKeys::accountPassword] = password;
    settings->save_accounts(accounts);
    setRootProperty("showprogressBar", true);
    m_signinPending = true;
    settings->registerAccount(false);
}

void LoginView::slot_login_result(QMap<QString, QString> userInfo)
{
    if (!m_signinPending)
        return;
    m_signinPending = false;
    MainWindow *window = MainWindow::instance();
    SettingData *settings = window->settingData();
    SettingsMap accounts = settings->getAccounts();
    setRootProperty("showprogressBar", false);
    if (userInfo.value(QStringLiteral("success")) != QLatin1String("true")) {
        accounts[SettingKeys::accountLogin] = QStringLiteral("false");
        settings->save_accounts(accounts);
        showBox(QMessageBox::Critical, QStringLiteral("ログインに失敗しました : ") + userInfo.value(QStringLiteral("message")));
        if (userInfo.value(QStringLiteral("type")) == QLatin1String("Apple"))
            window->showLoginView();
        return;
    }
    accounts[SettingKeys::accountLogin] = QStringLiteral("true");
    accounts[SettingKeys::signinType] = userInfo.value(QStringLiteral("type"));
    settings->save_accounts(accounts);
    if (g_SipPhone)
        g_SipPhone->requestReRegister();
    settings->addressLoadState = SettingData::NotLoaded;
    settings->getOutlinePhoneNumber();
    window->updateMainView();
    window->bringToFront();
}

void LoginView::slot_login_cancel()
{
    m_signinPending = false;
    setRootProperty("showprogressBar", false);
}
