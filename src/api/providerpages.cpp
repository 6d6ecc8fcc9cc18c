#include "api/providerpages.h"

#include "base/urlorigin.h"
#include "serviceconfig.h"

QUrl ProviderPages::terms()
{
    return UrlOrigin::fromEnvironment(ServiceConfig::kTermsUrl, baseVariable());
}

QUrl ProviderPages::site()
{
    return UrlOrigin::fromEnvironment(ServiceConfig::kProviderSiteUrl, baseVariable());
}

QUrl ProviderPages::contact()
{
    return UrlOrigin::fromEnvironment(ServiceConfig::kProviderContactUrl, baseVariable());
}
