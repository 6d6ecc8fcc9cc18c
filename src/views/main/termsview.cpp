#include "views/main/termsview.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "platform/browser.h"
#include "serviceconfig.h"
#include "storage/settingkeys.h"

#include <QIcon>
#include <QMessageBox>
#include <QUrl>

TermsView::TermsView(QWidget *parent) : QuickView(parent)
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
    Browser::openUrl(QUrl(QString::fromUtf8(ServiceConfig::kTermsUrl)));
}

void TermsView::slot_agressbutton_click()
{
    MainWindow *window = MainWindow::instance();
    if (!window)
        return;
    SettingData *settings = window->settingData();
    SettingsMap accounts = settings->getAccounts();
    accounts[SettingKeys::termsAlert] = QStringLiteral("true");
    settings->save_accounts(accounts);
    window->updateMainView();
}

void TermsView::slot_disagressbutton_click()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("確認"),
                    QStringLiteral("同意いただけない場合は、アプリをご利用いただけません。"), QMessageBox::Ok);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setWindowIcon(QIcon(QStringLiteral(":/images/zezadaradezed.ico")));
    box.exec();
}
