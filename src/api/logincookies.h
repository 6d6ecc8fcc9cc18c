#pragma once

#include <QString>

class QNetworkReply;

// The account server's session cookies, read from a login reply and sent back with later requests.
// Called by the account-server client on the GUI thread (the function itself is pure but for its log
// lines, which the logger takes from any thread).
namespace LoginCookies {

// Cookie header value "name1=value1;name2=value2;" from a finished login reply's Set-Cookie
// header (several Set-Cookie lines arrive joined by "\n"); attributes are dropped and cookies
// after the second are ignored. A single cookie gives "name=value;". Logs
// "[parseCookieAndCombine] failed" and returns "" when a needed ";" is missing.
QString parseCookieAndCombine(QNetworkReply *reply);
QString parseCookieAndCombine(const QString &setCookie);

} // namespace LoginCookies
