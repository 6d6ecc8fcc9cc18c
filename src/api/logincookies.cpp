#include "api/logincookies.h"

#include "base/logger.h"

#include <QDebug>
#include <QNetworkReply>

namespace {

const QString kCookieFailed = QStringLiteral("[parseCookieAndCombine] failed");

} // namespace

namespace LoginCookies {

QString parseCookieAndCombine(QNetworkReply *reply)
{
    if (!reply)
        return parseCookieAndCombine(QString());
    return parseCookieAndCombine(QString::fromUtf8(reply->rawHeader("Set-Cookie")));
}

QString parseCookieAndCombine(const QString &setCookie)
{
    qDebug().noquote() << "Set-Cookie: " << setCookie;

    // Each cookie needs its own ";" on its own line: a ";" found only on a later line would join two
    // lines into one cookie.
    const qsizetype lineBreak = setCookie.indexOf(QLatin1Char('\n'));
    const QString firstLine = lineBreak < 0 ? setCookie : setCookie.left(lineBreak);
    const qsizetype firstEnd = firstLine.indexOf(QLatin1Char(';'));
    if (firstEnd < 0) {
        writeLog(kCookieFailed, 1);
        return {};
    }
    const QString first = firstLine.left(firstEnd);
    qDebug().noquote() << "Token 1 :" << first;
    QString cookies = first + QLatin1Char(';');

    // A single cookie: it alone makes the header.
    if (lineBreak < 0)
        return cookies;

    const QString rest = setCookie.mid(lineBreak + 1);
    const qsizetype secondEnd = rest.indexOf(QLatin1Char(';'));
    if (secondEnd < 0) {
        writeLog(kCookieFailed, 1);
        return {};
    }
    const QString second = rest.left(secondEnd);
    qDebug().noquote() << "Token 2 :" << second;
    cookies += second + QLatin1Char(';');
    qDebug().noquote() << "Tokens :" << cookies;
    return cookies;
}

} // namespace LoginCookies
