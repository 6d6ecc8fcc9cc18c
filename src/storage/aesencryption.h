#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>

// AES (FIPS-197) decryption in ECB and CBC mode (NIST SP 800-38A) with zero, PKCS#7 or ISO/IEC
// 7816-4 padding. The block cipher itself is OpenSSL's EVP interface (constant-time, audited code,
// hardware AES where the processor has it); this class keeps the program's interface around it and
// removes the padding itself. The program only ever opens the SIP password with it (AES_256, CBC,
// PKCS7); the other levels and paddings exist because they cost nothing.
//
// Stateless apart from its configuration; each use creates its own object, so it is safe on any
// thread as long as one object is not shared.
class AESEncryption : public QObject {
    Q_OBJECT
public:
    enum Aes { AES_128 = 0, AES_192 = 1, AES_256 = 2 };
    Q_ENUM(Aes)
    // CFB and OFB are named for completeness but not implemented: decode() returns an empty array
    // for them.
    enum Mode { ECB = 0, CBC = 1, CFB = 2, OFB = 3 };
    Q_ENUM(Mode)
    enum Padding { ZERO = 0, PKCS7 = 1, ISO = 2 };
    Q_ENUM(Padding)

    AESEncryption(Aes level, Mode mode, Padding padding = PKCS7, QObject *parent = nullptr);

    // Decrypts whole 16-byte blocks and returns them still carrying their padding. Returns an empty
    // array when the key is not the level's key length, when the mode needs a vector and iv is not
    // 16 bytes, when the cipher text is not a whole number of blocks, or for CFB/OFB.
    QByteArray decode(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv = {}) const;

    // Strips the configured padding. ZERO: all trailing zero bytes. ISO: from the last 0x80 that is
    // followed only by zero bytes (unchanged when there is none). PKCS7: the last n bytes, where n is
    // the last byte; an empty array when n is outside 1..16, longer than the data, or the last n
    // bytes are not all n (a wrong key or corrupted text, which must not pass as a password).
    QByteArray removePadding(const QByteArray &rawText) const;

    static constexpr int kNb = 4;         // words per block
    static constexpr int kBlockLen = 16;  // bytes per block

    int keyLength() const { return m_keyLen; }
    int rounds() const { return m_nr; }

private:
    Aes m_level;
    int m_nk;      // key words
    int m_keyLen;  // key bytes
    int m_nr;      // rounds
    Mode m_mode;
    Padding m_padding;
};
