// The encrypted SIP password of a login answer and its user name, as a server (or whoever answers in
// its place) sends them, and the cipher's raw decoding under every level, mode and padding.
// Input: one byte n, n bytes of user name, the rest the base64 text (also used raw for decode()).
#include "fuzzsupport.h"

#include "storage/aesencryption.h"
#include "storage/sippasswordcipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::quietQtMessages();
    if (size == 0)
        return 0;
    const size_t nameBytes = qMin(size_t(data[0]), size - 1);
    const char *text = reinterpret_cast<const char *>(data + 1);
    const QString userName = QString::fromUtf8(text, qsizetype(nameBytes));
    const QByteArray rest(text + nameBytes, qsizetype(size - 1 - nameBytes));

    const QString password = SipPasswordCipher::decrypt(QString::fromLatin1(rest), userName);
    // The clear text is never longer than the cipher text (one UTF-16 unit at most per byte).
    FuzzSupport::require(password.size() <= QByteArray::fromBase64(rest).size());

    const QByteArray key = SipPasswordCipher::deriveKey(userName).leftJustified(32, 'k', true);
    const QByteArray iv = rest.left(16).leftJustified(16, 'i', true);
    for (int level : {AESEncryption::AES_128, AESEncryption::AES_192, AESEncryption::AES_256})
        for (int mode : {AESEncryption::ECB, AESEncryption::CBC, AESEncryption::CFB})
            for (int padding : {AESEncryption::ZERO, AESEncryption::PKCS7, AESEncryption::ISO}) {
                const AESEncryption aes{AESEncryption::Aes(level), AESEncryption::Mode(mode),
                                        AESEncryption::Padding(padding)};
                const QByteArray plain = aes.decode(rest, key.left(aes.keyLength()), iv);
                FuzzSupport::require(plain.isEmpty() || plain.size() == rest.size());
                FuzzSupport::require(aes.removePadding(plain).size() <= plain.size());
                FuzzSupport::require(aes.removePadding(rest).size() <= rest.size());
            }
    return 0;
}
