#pragma once

#include <QByteArray>
#include <QString>

// Opens the SIP password that the account server sends encrypted in its login answer
// (`sipPassword`, base64 of AES-256-CBC with PKCS#7 padding). The key comes from the SIP user name
// of the same answer, the vector is the configured ServiceConfig::kSipPasswordIv shared with the
// server. Pure functions; called on the GUI thread by the login reply handlers.
class SipPasswordCipher {
public:
    // Splits the user name at every "_" (empty parts kept), reverses the parts, joins them with "_"
    // into J and takes the first 32 characters of J J J in the local 8-bit encoding. A user name of
    // fewer than 11 characters (or with non-ASCII characters) gives a key that is not 32 bytes long.
    static QByteArray deriveKey(const QString &sipUsername);

    // The clear password, or the empty text when it cannot be opened: key not 32 bytes, cipher text
    // not whole blocks, or invalid padding (wrong key or corrupted text).
    static QString decrypt(const QString &sipPasswordBase64, const QString &sipUsername);
};
