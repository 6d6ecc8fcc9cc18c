#pragma once

#include <QString>
#include <QUrl>

// The deployment's addresses point at the real service; the local demo and the tests point them at
// the stand-in by an environment variable that names another origin. Plain function, any thread.
namespace UrlOrigin {

// configured with scheme, host and port taken from origin when origin is a valid URL with a host;
// the path and query stay. Otherwise configured as it is.
QUrl withOrigin(const QUrl &configured, const QString &origin);

// configured with the origin held by the environment variable `variable` (when set and valid).
QUrl fromEnvironment(const char *configured, const QString &variable);

} // namespace UrlOrigin
