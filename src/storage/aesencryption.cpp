#include "storage/aesencryption.h"

#include <openssl/evp.h>

#include <memory>

namespace {

// The raw block cipher of the level in the mode; null for the modes decode() does not provide.
const EVP_CIPHER *cipherFor(AESEncryption::Aes level, AESEncryption::Mode mode)
{
    if (mode == AESEncryption::ECB) {
        switch (level) {
        case AESEncryption::AES_128: return EVP_aes_128_ecb();
        case AESEncryption::AES_192: return EVP_aes_192_ecb();
        case AESEncryption::AES_256: return EVP_aes_256_ecb();
        }
    } else if (mode == AESEncryption::CBC) {
        switch (level) {
        case AESEncryption::AES_128: return EVP_aes_128_cbc();
        case AESEncryption::AES_192: return EVP_aes_192_cbc();
        case AESEncryption::AES_256: return EVP_aes_256_cbc();
        }
    }
    return nullptr;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

} // namespace

AESEncryption::AESEncryption(Aes level, Mode mode, Padding padding, QObject *parent)
    : QObject(parent), m_mode(mode), m_padding(padding)
{
    switch (level) {
    case AES_128:
        m_level = AES_128;
        m_nk = 4;
        m_nr = 10;
        break;
    case AES_192:
        m_level = AES_192;
        m_nk = 6;
        m_nr = 12;
        break;
    case AES_256:
    default:
        m_level = AES_256;
        m_nk = 8;
        m_nr = 14;
        break;
    }
    m_keyLen = m_nk * 4;
}

QByteArray AESEncryption::decode(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv) const
{
    const EVP_CIPHER *cipher = cipherFor(m_level, m_mode);
    if (!cipher)
        return {};
    if ((m_mode != ECB && iv.size() != kBlockLen) || key.size() != m_keyLen)
        return {};
    // A partial block cannot come from this cipher; decrypting the whole blocks in front of it would
    // hand back a truncated password that looks valid.
    if (rawText.size() % kBlockLen != 0)
        return {};
    if (rawText.isEmpty())
        return QByteArray(); // nothing to decrypt, and EVP's update rejects an empty input

    const std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context)
        return {};
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = m_mode == ECB ? nullptr : reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_DecryptInit_ex(context.get(), cipher, nullptr, keyBytes, ivBytes) != 1)
        return {};
    // The padding stays on the output: removePadding() takes it off in the configured way.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);

    QByteArray output(rawText.size(), '\0');
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    int written = 0;
    if (EVP_DecryptUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char *>(rawText.constData()),
                          int(rawText.size())) != 1)
        return {};
    int finalWritten = 0;
    if (EVP_DecryptFinal_ex(context.get(), out + written, &finalWritten) != 1)
        return {};
    output.truncate(written + finalWritten);
    return output;
}

QByteArray AESEncryption::removePadding(const QByteArray &rawText) const
{
    if (rawText.isEmpty())
        return rawText;

    switch (m_padding) {
    case ZERO: {
        qsizetype end = rawText.size();
        while (end > 0 && rawText.at(end - 1) == '\0')
            --end;
        return rawText.left(end);
    }
    case ISO: {
        qsizetype marker = rawText.size() - 1;
        while (marker >= 0 && rawText.at(marker) == '\0')
            --marker;
        if (marker >= 0 && static_cast<uint8_t>(rawText.at(marker)) == 0x80)
            return rawText.left(marker);
        return rawText;
    }
    case PKCS7:
    default: {
        const int n = static_cast<uint8_t>(rawText.back());
        if (n < 1 || n > kBlockLen || n > rawText.size())
            return {};
        for (qsizetype i = rawText.size() - n; i < rawText.size(); ++i) {
            if (static_cast<uint8_t>(rawText.at(i)) != n)
                return {};
        }
        return rawText.left(rawText.size() - n);
    }
    }
}
