#include "api/ssoproviders.h"

#include "base/urlorigin.h"
#include "serviceconfig.h"

namespace {
QUrl endpoint(const char *configured)
{
    return UrlOrigin::fromEnvironment(configured, SsoProvider::baseVariable());
}
} // namespace

QUrl SsoProvider::withBase(const QUrl &configured, const QString &base)
{
    return UrlOrigin::withOrigin(configured, base);
}

SsoProvider SsoProvider::google()
{
    return {QStringLiteral("Google"),
            endpoint(ServiceConfig::kGoogleAuthorizationUrl),
            endpoint(ServiceConfig::kGoogleTokenUrl),
            endpoint(ServiceConfig::kGoogleProfileUrl),
            QString::fromUtf8(ServiceConfig::kGoogleClientId),
            QString::fromUtf8(ServiceConfig::kGoogleClientSecret),
            QStringLiteral("profile email"),
            QStringLiteral("http://127.0.0.1:3344/")};
}

SsoProvider SsoProvider::microsoft()
{
    return {QStringLiteral("Microsoft"),
            endpoint(ServiceConfig::kMicrosoftAuthorizationUrl),
            endpoint(ServiceConfig::kMicrosoftTokenUrl),
            endpoint(ServiceConfig::kMicrosoftProfileUrl),
            QString::fromUtf8(ServiceConfig::kMicrosoftClientId),
            QString::fromUtf8(ServiceConfig::kMicrosoftClientSecret),
            QStringLiteral("User.Read+openid+profile+offline_access"),
            QStringLiteral("http://localhost:3344/")};
}

SsoProvider SsoProvider::apple()
{
    return {QStringLiteral("Apple"),
            endpoint(ServiceConfig::kAppleAuthorizationUrl),
            endpoint(ServiceConfig::kAppleTokenUrl),
            QUrl(),
            QString::fromUtf8(ServiceConfig::kAppleServicesId),
            QString(),
            QStringLiteral("email"),
            QString()};
}
