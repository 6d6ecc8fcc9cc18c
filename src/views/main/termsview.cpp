/*
 * The terms screen's handlers. viewWillAppear() toggles the agreement buttons, and the link opens
 * the provider's terms page in the system browser. Agreeing records it in the account settings and
 * asks the host for the next screen; declining only shows a modal notice.
 */
#include "views/main/termsview.h"

#include "api/providerpages.h"
#include "api/settingdata.h"
#include "views/main/mainscreenhost.h"
#include "platform/browser.h"
#include "storage/settingkeys.h"

#include <QIcon>
#include <QMessageBox>
#include <QUrl>

TermsView::TermsView(const MainScreenContext &context, QWidget *parent) : QuickView(parent), m_context(context)
{
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mTermsView"), QStringLiteral("termsView.qml"));
}

void TermsView::viewWillAppear(bool hasButtons)
{
    setRootProperty("hasButtons", hasButtons);
}

void TermsView::openTermsLink()
{
    Browser::openUrl(ProviderPages::terms());
}

void TermsView::slot_agressbutton_click()
{
    SettingData *settings = m_context.settings;
    if (!settings || !m_context.host)
        return;
    SettingsMap accounts = settings->getAccounts();
    // The flag is stored as the string "true" and saved before updateMainView() is called, so it
    // is in the store when the host picks the next screen.
    accounts[SettingKeys::termsAlert] = QStringLiteral("true");
    settings->save_accounts(accounts);
    m_context.host->updateMainView();
}

void TermsView::slot_disagressbutton_click()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("確認"),
                    QStringLiteral("同意いただけない場合は、アプリをご利用いただけません。"), QMessageBox::Ok);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setWindowIcon(QIcon(QStringLiteral(":/images/zezadaradezed.ico")));
    box.exec();
}
