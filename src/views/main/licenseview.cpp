/*
 * Builds the open-source component list for the licence page from OpenSourceList, pairing each
 * component with the library version found at run time. It also opens a component's source address
 * on request. The list reaches the document as one property holding maps with the keys name,
 * version, licence and source.
 */
#include "views/main/licenseview.h"

#include "base/libraryversions.h"
#include "base/opensourcelist.h"
#include "platform/browser.h"
#include "session/enginesettings.h"

#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

LicenseView::LicenseView(const MainScreenContext &context, QWidget *parent) : QuickView(parent), m_context(context)
{
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mLicenseView"), QStringLiteral("licenseView.qml"));
    viewWillAppear();
}

void LicenseView::viewWillAppear()
{
    // The list is shown at once with an empty SIP version, so the page does not wait on the
    // engine.
    showComponents(QString());
    // The SIP library answers from the engine thread; the list is filled again when it has.
    if (m_context.engine)
        m_context.engine->sipLibraryVersion().then(this, [this](const QString &version) { showComponents(version); });
}

void LicenseView::showComponents(const QString &sipLibraryVersion)
{
    QVariantList rows;
    for (int i = 0; i < OpenSourceList::count(); ++i) {
        const OpenSourceComponents::Component &component = OpenSourceList::at(i);
        // Only the SIP library's version comes from the engine; every other component asks
        // LibraryVersions.
        const QString version = component.version == VersionProbe::linphone ? sipLibraryVersion
                                                                            : LibraryVersions::loaded(component.version);
        rows.append(QVariantMap{{QStringLiteral("name"), QString::fromUtf8(component.name)},
                                {QStringLiteral("version"), version},
                                {QStringLiteral("licence"), QString::fromUtf8(component.licence)},
                                {QStringLiteral("source"), QString::fromUtf8(component.source)}});
    }
    setRootProperty("components", rows);
}

void LicenseView::openSource(int row)
{
    // Rows index OpenSourceList directly, so out-of-range rows from the document are ignored.
    if (row < 0 || row >= OpenSourceList::count())
        return;
    Browser::openUrl(QUrl(QString::fromUtf8(OpenSourceList::at(row).source)));
}
