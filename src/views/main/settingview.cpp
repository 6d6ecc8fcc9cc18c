#include "views/main/settingview.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "sip/sipphone.h"
#include "storage/settingkeys.h"
#include "views/main/mainframe.h"

namespace {
MainFrame *mainFrame()
{
    MainWindow *window = MainWindow::instance();
    return window ? window->mainFrame() : nullptr;
}
} // namespace

SettingView::SettingView(QWidget *parent) : QuickView(parent)
{
    if (MainWindow *window = MainWindow::instance())
        m_settings = window->settingData();
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mSettingView"), QStringLiteral("settingView.qml"));
}

void SettingView::viewWillAppear()
{
    if (!root() || !m_settings)
        return;
    const SettingsMap accounts = m_settings->getAccounts();
    const QString type = accounts.value(SettingKeys::signinType);
    setRootProperty("loginType", type == QLatin1String("Manual") ? QStringLiteral("メールアドレス") : type);
    // The account name by sign-in type; other types leave the row's name as it is.
    static const QMap<QString, QString> nameKeys{{QStringLiteral("Manual"), SettingKeys::accountEmail},
                                                 {QStringLiteral("Apple"), SettingKeys::appleUserName},
                                                 {QStringLiteral("Google"), SettingKeys::googleUserName},
                                                 {QStringLiteral("Microsoft"), SettingKeys::microsoftUserName}};
    if (nameKeys.contains(type))
        setRootProperty("loginName", accounts.value(nameKeys.value(type)));
    setRootProperty("debugMode", m_settings->getOthers().value(SettingKeys::debugModel) == QLatin1String("1"));
}

void SettingView::slot_update_ui_appearance(bool bDark)
{
    QuickView::slot_update_ui_appearance(bDark);
}

void SettingView::slot_account_click()
{
    if (MainFrame *frame = mainFrame())
        frame->showBlankDetail();
}

void SettingView::slot_logoutbutton_click()
{
    if (MainWindow *window = MainWindow::instance()) {
        window->clearLogin();
        window->updateMainView();
    }
}

void SettingView::slot_aboutbutton_click()
{
    if (MainFrame *frame = mainFrame())
        frame->showAboutPage();
}

void SettingView::slot_termsbutton_click()
{
    if (MainFrame *frame = mainFrame())
        frame->showTermsPage();
}

void SettingView::slot_mediasetting_click()
{
    if (MainFrame *frame = mainFrame())
        frame->showAudioSettingPage();
}

void SettingView::slot_debugbutton_click(bool cehcked)
{
    const QString value = cehcked ? QStringLiteral("1") : QStringLiteral("0");
    if (m_settings) {
        SettingsMap others = m_settings->getOthers();
        // Anything but "1" (also no value yet, before the first switch) is off: a click on the row
        // that leaves the switch as it is changes nothing.
        const bool wasOn = others.value(SettingKeys::debugModel) == QLatin1String("1");
        if (wasOn != cehcked) {
            others[SettingKeys::debugModel] = value;
            m_settings->save_others(others);
            if (g_SipPhone)
                g_SipPhone->setCoreLog(false);
        }
    }
    if (MainFrame *frame = mainFrame())
        frame->showBlankDetail();
}
