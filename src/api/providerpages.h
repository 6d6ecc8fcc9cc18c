#pragma once

#include <QString>
#include <QUrl>

// The provider's own web pages that the program opens in the system browser: the full terms of use
// (terms screen), the provider's site and its contact page (about page). Configured in
// config/service.conf; VANTUAI_PROVIDER_BASE replaces their scheme, host and port (the local demo and
// the tests serve them from the stand-in). Read on the GUI thread when a link is followed.
namespace ProviderPages {

inline QString baseVariable() { return QStringLiteral("VANTUAI_PROVIDER_BASE"); }

QUrl terms();
QUrl site();
QUrl contact();

} // namespace ProviderPages
