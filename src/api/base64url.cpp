/*
 * Maps base64url's '-' and '_' to '+' and '/', pads to a multiple of four, then decodes as UTF-8.
 */
#include "api/base64url.h"

#include <QByteArray>

namespace Base64Url {

QString base64UrlDecode(const QString &text)
{
    QByteArray bytes = text.toLatin1();
    bytes.replace('-', '+').replace('_', '/');
    while (bytes.size() % 4 != 0)
        bytes.append('=');
    return QString::fromUtf8(QByteArray::fromBase64(bytes));
}

} // namespace Base64Url
