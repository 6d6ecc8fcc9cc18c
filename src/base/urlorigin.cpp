#include "base/urlorigin.h"

QUrl UrlOrigin::withOrigin(const QUrl &configured, const QString &origin)
{
    const QUrl replacement(origin, QUrl::StrictMode);
    if (origin.isEmpty() || !replacement.isValid() || replacement.host().isEmpty())
        return configured;
    QUrl url = configured;
    url.setScheme(replacement.scheme());
    url.setHost(replacement.host());
    url.setPort(replacement.port());
    return url;
}

QUrl UrlOrigin::fromEnvironment(const char *configured, const QString &variable)
{
    return withOrigin(QUrl(QString::fromUtf8(configured)), qEnvironmentVariable(qPrintable(variable)));
}
