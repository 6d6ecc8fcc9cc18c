#include "views/main/aboutview.h"

#include "api/settingdata.h"
#include "base/programversion.h"
#include "session/enginesettings.h"
#include "serviceconfig.h"
#include "storage/settingkeys.h"

#include <linphone/core.h>

namespace {
// The SIP library's version text, once the engine thread (where every library call runs) has told it;
// it cannot change while the program runs. GUI thread only.
QString s_sipLibraryVersion;
} // namespace

AboutView::AboutView(const MainScreenContext &context, QWidget *parent)
    : QuickView(parent), m_context(context)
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
    if (!root())
        return;
    setRootProperty("str_version", QStringLiteral("アプリバージョン %1").arg(QLatin1String(kProgramVersion)));
    if (!s_sipLibraryVersion.isEmpty()) {
        setRootProperty("linphone_version", s_sipLibraryVersion);
    } else if (m_context.engine) {
        m_context.engine->sipLibraryVersion().then(this, [this](const QString &version) {
                s_sipLibraryVersion = version;
                setRootProperty("linphone_version", version);
            });
    }
    const QString address = m_context.settings ? m_context.settings->getAccounts().value(SettingKeys::serverAddr) : QString();
    if (address == QString::fromUtf8(ServiceConfig::kDefaultServerAddr)) {
        setRootProperty("showServerFlag", false);
    } else {
        setRootProperty("showServerFlag", true);
        setRootProperty("serveraddr", address);
    }
}
