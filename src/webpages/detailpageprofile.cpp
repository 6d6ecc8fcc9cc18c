/*
 * Sets up the shared default web profile. registerScheme() runs before the engine starts, and
 * prepare() appends the device suffix and installs the scheme handler, each only if it is missing,
 * so repeated calls from every detail view change nothing.
 */
#include "webpages/detailpageprofile.h"

#include "sip/deviceid.h"
#include "webpages/vantuschemehandler.h"

#include <QString>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

void DetailPageProfile::registerScheme()
{
    QWebEngineUrlScheme scheme(VantuSchemeHandler::kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QString DetailPageProfile::userAgentSuffix()
{
    return QStringLiteral(" Identifier:") + DeviceId::machineId() + QStringLiteral(" deviceInfo:desktop-windows ver:1.1.8");
}

QWebEngineProfile *DetailPageProfile::prepare(PageLinkTarget *target)
{
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    const QString suffix = userAgentSuffix();
    if (!profile->httpUserAgent().endsWith(suffix))
        profile->setHttpUserAgent(profile->httpUserAgent() + suffix);
    if (!profile->urlSchemeHandler(VantuSchemeHandler::kScheme))
        profile->installUrlSchemeHandler(VantuSchemeHandler::kScheme, new VantuSchemeHandler(target, profile));
    return profile;
}
