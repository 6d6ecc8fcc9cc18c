/*
 * The settings menu's handlers. The constructor loads the document, and viewWillAppear() pushes
 * the account row, the debug flag and the autostart state into root properties. Each row's click
 * slot either opens a right-pane page through the frame or acts through the context (host,
 * settings store, engine). The account row and both switches end by blanking the right pane, so
 * the page shown never belongs to another row.
 */
#include "views/main/settingview.h"

#include "api/settingdata.h"
#include "base/logger.h"
#include "platform/autostart.h"
#include "session/enginesettings.h"
#include "views/main/mainscreenhost.h"
#include "storage/settingkeys.h"
#include "views/main/mainframe.h"

#include <QMessageBox>


SettingView::SettingView(const MainScreenContext &context, MainFrame *frame, QWidget *parent)
    : QuickView(parent), m_context(context), m_frame(frame)
{
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mSettingView"), QStringLiteral("settingView.qml"));
}

void SettingView::viewWillAppear()
{
    // Without a loaded document or a settings store nothing is pushed, so the rows keep what they
    // showed before.
    if (!root() || !m_context.settings)
        return;
    const SettingsMap accounts = m_context.settings->getAccounts();
    const QString type = accounts.value(SettingKeys::signinType);
    // Manual sign-in shows a fixed label instead of the raw type; other types show as stored, e.g.
    // "Google".
    setRootProperty("loginType", type == QLatin1String("Manual") ? QStringLiteral("メールアドレス") : type);
    // The account name by sign-in type; other types leave the row's name as it is.
    static const QMap<QString, QString> nameKeys{{QStringLiteral("Manual"), SettingKeys::accountEmail},
                                                 {QStringLiteral("Apple"), SettingKeys::appleUserName},
                                                 {QStringLiteral("Google"), SettingKeys::googleUserName},
                                                 {QStringLiteral("Microsoft"), SettingKeys::microsoftUserName}};
    if (nameKeys.contains(type))
        setRootProperty("loginName", accounts.value(nameKeys.value(type)));
    // Only the stored string "1" counts as on, the same rule the click handler uses.
    setRootProperty("debugMode", m_context.settings->getOthers().value(SettingKeys::debugModel) == QLatin1String("1"));
    // The autostart state is read from the system on each appearance, not from a stored setting.
    setRootProperty("autostart", Autostart::isEnabled());
}

void SettingView::slot_update_ui_appearance(bool bDark)
{
    QuickView::slot_update_ui_appearance(bDark);
}

void SettingView::slot_account_click()
{
    // The account row has no page of its own: it only clears the right pane.
    if (MainFrame *frame = m_frame)
        frame->showBlankDetail();
}

void SettingView::slot_logoutbutton_click()
{
    if (m_context.host) {
        // clearLogin() comes first so that updateMainView() picks the screen for the signed-out
        // state.
        m_context.host->clearLogin();
        m_context.host->updateMainView();
    }
}

void SettingView::slot_aboutbutton_click()
{
    if (MainFrame *frame = m_frame)
        frame->showAboutPage();
}

void SettingView::slot_termsbutton_click()
{
    if (MainFrame *frame = m_frame)
        frame->showTermsPage();
}

void SettingView::slot_mediasetting_click()
{
    if (MainFrame *frame = m_frame)
        frame->showAudioSettingPage();
}

void SettingView::slot_debugbutton_click(bool cehcked)
{
    const QString value = cehcked ? QStringLiteral("1") : QStringLiteral("0");
    if (m_context.settings) {
        SettingsMap others = m_context.settings->getOthers();
        // Anything but "1" (also no value yet, before the first switch) is off: a click on the row
        // that leaves the switch as it is changes nothing.
        const bool wasOn = others.value(SettingKeys::debugModel) == QLatin1String("1");
        if (wasOn != cehcked) {
            others[SettingKeys::debugModel] = value;
            m_context.settings->save_others(others);
            if (m_context.engine)
                m_context.engine->applyCoreLog();
        }
    }
    // The pane is blanked even when nothing was saved, e.g. a click that leaves the switch on.
    if (MainFrame *frame = m_frame)
        frame->showBlankDetail();
}

void SettingView::slot_autostart_click(bool checked)
{
    QString error;
    if (Autostart::setEnabled(checked, &error))
        writeLog(QStringLiteral("[SettingView] start at login ") + (checked ? QStringLiteral("on: ") : QStringLiteral("off: ")) +
                 Autostart::entryPath());
    else {
        writeLog(QStringLiteral("[SettingView] start at login not changed: ") + error, 2);
        // The box is opened modeless and deletes itself on close, so the slot returns at once;
        // plain text keeps the error message from being read as markup.
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("エラー"),
                                    QStringLiteral("ログイン時の起動を設定できませんでした。\n") + error, QMessageBox::Ok, this);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    // After a failure this sets the document's switch back to the unchanged state.
    setRootProperty("autostart", Autostart::isEnabled());
    if (MainFrame *frame = m_frame)
        frame->showBlankDetail();
}

void SettingView::slot_exit_click()
{
    // Without a host the row does nothing.
    if (m_context.host)
        m_context.host->requestExit();
}
