/*
 * Fills the about page's root properties from the build, the SIP engine and the stored account,
 * and forwards the document's link clicks to the system browser or the main frame. viewWillAppear
 * is the one place the properties are set; the constructor calls it once right after loading the
 * document.
 */
#include "views/main/aboutview.h"

#include "api/providerpages.h"
#include "api/settingdata.h"
#include "base/programversion.h"
#include "session/enginesettings.h"
#include "platform/browser.h"
#include "serviceconfig.h"
#include "storage/settingkeys.h"
#include "views/main/mainframe.h"

AboutView::AboutView(const MainScreenContext &context, MainFrame *frame, QWidget *parent)
    : QuickView(parent), m_context(context), m_frame(frame)
{
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mAboutView"), QStringLiteral("aboutView.qml"));
    viewWillAppear();
}

void AboutView::slot_update_ui_appearance(bool bDark)
{
    QuickView::slot_update_ui_appearance(bDark);
}

void AboutView::viewWillAppear()
{
    // Without a loaded document there is nothing to set properties on.
    if (!root())
        return;
    setRootProperty("str_version", QStringLiteral("アプリバージョン %1").arg(QLatin1String(kProgramVersion)));
    if (m_context.engine)
        m_context.engine->sipLibraryVersion().then(this, [this](const QString &version) {
            setRootProperty("linphone_version", version);
        });
    const QString address = m_context.settings ? m_context.settings->getAccounts().value(SettingKeys::serverAddr) : QString();
    // A plain text comparison: any address other than the configured default, even one differing
    // only in case, shows the server row.
    if (address == QString::fromUtf8(ServiceConfig::kDefaultServerAddr)) {
        setRootProperty("showServerFlag", false);
    } else {
        setRootProperty("showServerFlag", true);
        setRootProperty("serveraddr", address);
    }
}

void AboutView::openProviderSite()
{
    Browser::openUrl(ProviderPages::site());
}

void AboutView::openProviderContact()
{
    Browser::openUrl(ProviderPages::contact());
}

void AboutView::showLicenses()
{
    if (m_frame)
        m_frame->showLicensePage();
}
