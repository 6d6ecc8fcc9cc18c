#include "storage/sippasswordcipher.h"

#include "serviceconfig.h"
#include "storage/aesencryption.h"

#include <QStringList>
#include <algorithm>

QByteArray SipPasswordCipher::deriveKey(const QString &sipUsername)
{
    QStringList parts = sipUsername.split(QLatin1Char('_'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    std::reverse(parts.begin(), parts.end());
    const QString joined = parts.join(QLatin1Char('_'));
    return joined.repeated(3).left(32).toLocal8Bit();
}

QString SipPasswordCipher::decrypt(const QString &sipPasswordBase64, const QString &sipUsername)
{
    const QByteArray cipherText = QByteArray::fromBase64(sipPasswordBase64.toLatin1());
    const QByteArray iv = QString::fromLatin1(ServiceConfig::kSipPasswordIv).toLocal8Bit();
    AESEncryption aes(AESEncryption::AES_256, AESEncryption::CBC, AESEncryption::PKCS7);
    const QByteArray padded = aes.decode(cipherText, deriveKey(sipUsername), iv);
    return QString::fromUtf8(aes.removePadding(padded));
}
