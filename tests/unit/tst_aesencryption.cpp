/*
 * Checks the AES decoder and the SIP password cipher built on it. Decoding is tested against
 * published AES answers, against malformed inputs that must yield an empty result, and against
 * each padding scheme's removal rules. The key derivation from a SIP user name is traced on sample
 * names. For the cipher as a whole, the openssl command line tool encrypts under the derived key
 * and the configured vector, and SipPasswordCipher::decrypt must recover the text or give an empty
 * string, so those tests need openssl on the PATH.
 */
#include "serviceconfig.h"
#include "storage/aesencryption.h"
#include "storage/sippasswordcipher.h"

#include <QProcess>
#include <QTest>

namespace {
// NIST SP 800-38A appendix F: the four plaintext blocks shared by all the mode examples.
const QByteArray kNistPlain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a"
                                                  "ae2d8a571e03ac9c9eb76fac45af8e51"
                                                  "30c81c46a35ce411e5fbc1191a0a52ef"
                                                  "f69f2445df4f9b17ad2b417be66c3710");
const QByteArray kNistIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

// Encrypts with the openssl command line tool: an implementation independent of ours.
QByteArray opensslEncrypt(const QByteArray &plain, const QByteArray &key, const QByteArray &iv, bool pad)
{
    // Returns an empty array when openssl cannot start, does not finish within waitForFinished's
    // default wait, or exits non-zero. Callers can treat empty as failure because padded output is
    // never empty: even an empty input gives one 16-byte block.
    QProcess openssl;
    QStringList args{QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                     QString::fromLatin1(key.toHex()), QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())};
    // With -nopad the input is encrypted as it is, so it must already be a whole number of 16-byte
    // blocks or openssl fails; this lets a test choose the final block's bytes itself.
    if (!pad)
        args << QStringLiteral("-nopad");
    openssl.start(QStringLiteral("openssl"), args);
    if (!openssl.waitForStarted())
        return {};
    openssl.write(plain);
    // Closing stdin gives openssl the end of its input; without it openssl keeps waiting for more
    // and waitForFinished times out.
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished() || openssl.exitCode() != 0)
        return {};
    return openssl.readAllStandardOutput();
}
} // namespace

class TestAesEncryption : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void knownAnswers_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("iv");
        QTest::addColumn<QByteArray>("cipher");
        QTest::addColumn<QByteArray>("plain");

        const QByteArray key256 = QByteArray::fromHex("603deb1015ca71be2b73aef0857d7781"
                                                      "1f352c073b6108d72d9810a30914dff4");
        // The published CBC example run in the decrypt direction: four cipher blocks under the
        // 256-bit key must give back the shared four-block plaintext.
        QTest::newRow("SP800-38A F.2.6 CBC-AES256") << int(AESEncryption::AES_256) << int(AESEncryption::CBC)
            << key256 << kNistIv
            << QByteArray::fromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"
                                   "9cfc4e967edb808d679f777bc6702c7d"
                                   "39f23369a9d9bacfa530e26304231461"
                                   "b2eb05e2c39be9fcda6c19078c6a9d1b")
            << kNistPlain;
        // ECB uses no vector, so an empty one is passed.
        QTest::newRow("SP800-38A F.1.6 ECB-AES256") << int(AESEncryption::AES_256) << int(AESEncryption::ECB)
            << key256 << QByteArray()
            << QByteArray::fromHex("f3eed1bdb5d2a03c064b5a7e3db181f8"
                                   "591ccb10d410ed26dc5ba74a31362870"
                                   "b6ed21b99ca6f4f9f153e7b1beafed1d"
                                   "23304b7a39f9f3ff067d8d8f9e24ecc7")
            << kNistPlain;
        // The other key schedules (Nk 4 and 6), one block each.
        const QByteArray fipsPlain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        // Single-block vectors exercise the 16- and 24-byte key schedules, which the 256-bit rows
        // never reach.
        QTest::newRow("FIPS-197 C.1 AES-128") << int(AESEncryption::AES_128) << int(AESEncryption::ECB)
            << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f") << QByteArray()
            << QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a") << fipsPlain;
        QTest::newRow("FIPS-197 C.2 AES-192") << int(AESEncryption::AES_192) << int(AESEncryption::ECB)
            << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f1011121314151617") << QByteArray()
            << QByteArray::fromHex("dda97ca4864cdfe06eaf70a0ec0d7191") << fipsPlain;
    }

    void knownAnswers()
    {
        QFETCH(int, level);
        QFETCH(int, mode);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, iv);
        QFETCH(QByteArray, cipher);
        QFETCH(QByteArray, plain);
        AESEncryption aes(AESEncryption::Aes(level), AESEncryption::Mode(mode), AESEncryption::PKCS7);
        // Compared as hex so that a mismatch prints readable digits instead of raw binary.
        QCOMPARE(aes.decode(cipher, key, iv).toHex(), plain.toHex());
    }

    void decodeRejectsBadInput_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("iv");
        QTest::addColumn<QByteArray>("cipher");

        // Valid values to start from; each row below spoils exactly one of key length, vector
        // length, cipher length or mode.
        const QByteArray key(32, 'k');
        const QByteArray iv(16, 'i');
        const QByteArray twoBlocks(32, 'c');
        // AES-256 takes exactly 32 key bytes: a key one byte short or one byte long is rejected,
        // not cut or filled.
        QTest::newRow("key 31 bytes") << int(AESEncryption::CBC) << QByteArray(31, 'k') << iv << twoBlocks;
        QTest::newRow("key 33 bytes") << int(AESEncryption::CBC) << QByteArray(33, 'k') << iv << twoBlocks;
        // In CBC the vector must be exactly one 16-byte block, so 15 bytes, 17 bytes or none all
        // fail.
        QTest::newRow("iv 15 bytes") << int(AESEncryption::CBC) << key << QByteArray(15, 'i') << twoBlocks;
        QTest::newRow("iv 17 bytes") << int(AESEncryption::CBC) << key << QByteArray(17, 'i') << twoBlocks;
        QTest::newRow("iv missing") << int(AESEncryption::CBC) << key << QByteArray() << twoBlocks;
        // A cipher length that is not a multiple of 16 is rejected in both modes. The ECB row
        // still passes a valid vector, so only the length can cause its rejection.
        QTest::newRow("cbc partial block") << int(AESEncryption::CBC) << key << iv << twoBlocks.left(31);
        QTest::newRow("ecb partial block") << int(AESEncryption::ECB) << key << iv << twoBlocks.left(17);
        // CFB and OFB are values of the Mode enum, but decode returns empty for them even when
        // every other input is valid.
        QTest::newRow("cfb not provided") << int(AESEncryption::CFB) << key << iv << twoBlocks;
        QTest::newRow("ofb not provided") << int(AESEncryption::OFB) << key << iv << twoBlocks;
    }

    void decodeRejectsBadInput()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, iv);
        QFETCH(QByteArray, cipher);
        // Every bad input must come back as an empty array, which is the failure signal checked
        // here.
        AESEncryption aes(AESEncryption::AES_256, AESEncryption::Mode(mode), AESEncryption::PKCS7);
        QCOMPARE(aes.decode(cipher, key, iv), QByteArray());
    }

    void removePadding_data()
    {
        QTest::addColumn<int>("padding");
        QTest::addColumn<QByteArray>("padded");
        QTest::addColumn<QByteArray>("expected");

        const int pkcs7 = AESEncryption::PKCS7;
        // Under PKCS7 the last byte n says how many bytes to drop, and the last n bytes must all
        // equal n. Here n is 1, which leaves 15 bytes.
        QTest::newRow("pkcs7 one byte") << pkcs7 << QByteArray("abcdefghijklmno\x01") << QByteArray("abcdefghijklmno");
        // Data that already fills whole blocks carries one extra block of sixteen bytes of 16, and
        // removal drops all of it.
        QTest::newRow("pkcs7 full block") << pkcs7 << QByteArray(QByteArray("0123456789abcdef") + QByteArray(16, 16))
                                          << QByteArray("0123456789abcdef");
        QTest::newRow("pkcs7 empty input") << pkcs7 << QByteArray() << QByteArray();
        // n must lie in 1..16. A last byte of 0 or 17 is invalid and gives empty output, even
        // though 32 bytes of 17 would be long enough.
        QTest::newRow("pkcs7 last byte 0") << pkcs7 << QByteArray(QByteArray("abcdefghijklmno") + '\0') << QByteArray();
        QTest::newRow("pkcs7 last byte 17") << pkcs7 << QByteArray(32, 17) << QByteArray();
        // A last byte of 3 demands three bytes of 3, but the third byte from the end is 2, so the
        // padding is rejected.
        QTest::newRow("pkcs7 unequal bytes") << pkcs7 << QByteArray("abcdefghijklm\x02\x03\x03") << QByteArray();
        // A last byte of 5 asks for five bytes from a four-byte input, so the padding is rejected.
        QTest::newRow("pkcs7 longer than data") << pkcs7 << QByteArray("\x05\x05\x05\x05") << QByteArray();
        // ZERO strips only the trailing zero bytes and keeps the zero inside the data. The
        // explicit lengths are needed because the literals contain NULs that would otherwise end
        // them.
        QTest::newRow("zero") << int(AESEncryption::ZERO) << QByteArray("ab\0c\0\0", 6) << QByteArray("ab\0c", 4);
        // ISO strips trailing zeros and then one 0x80 marker; an earlier 0x80 is part of the data
        // and stays.
        QTest::newRow("iso") << int(AESEncryption::ISO) << QByteArray("a\x80" "b\x80\0\0", 6) << QByteArray("a\x80" "b");
        // When there is no final marker, ISO removal returns the input unchanged, trailing zero
        // included.
        QTest::newRow("iso without marker") << int(AESEncryption::ISO) << QByteArray("ab\0", 3)
                                            << QByteArray("ab\0", 3);
    }

    void removePadding()
    {
        QFETCH(int, padding);
        QFETCH(QByteArray, padded);
        QFETCH(QByteArray, expected);
        AESEncryption aes(AESEncryption::AES_256, AESEncryption::CBC, AESEncryption::Padding(padding));
        QCOMPARE(aes.removePadding(padded).toHex(), expected.toHex());
    }

    void deriveKey_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QByteArray>("key");

        // The name is split at underscores, the parts are reversed and rejoined, and three copies
        // are cut to 32 bytes. For example, tokyo_acme_1001 is 15 characters, which makes 45 in
        // three copies, cut to 32.
        QTest::newRow("three parts reversed") << QStringLiteral("1001_acme_tokyo")
                                              << QByteArray("tokyo_acme_1001tokyo_acme_1001to");
        // A name with no underscore is used as it is: 12 characters make 36 in three copies, cut
        // to 32.
        QTest::newRow("no underscore") << QStringLiteral("sipuser12345")
                                       << QByteArray("sipuser12345sipuser12345sipuser1");
        // Empty parts survive the split. ab, empty, cd, empty reversed and joined give _cd__ab (7
        // characters), and three copies make only 21 bytes, so short names give short keys.
        QTest::newRow("empty parts kept") << QStringLiteral("ab__cd_") << QByteArray("_cd__ab_cd__ab_cd__ab");
        // Ten characters give a 30-byte key, below the 32 bytes AES-256 needs, so decryption under
        // this name must fail.
        QTest::newRow("10 characters") << QStringLiteral("user012345") << QByteArray("user012345user012345user012345");
    }

    void deriveKey()
    {
        QFETCH(QString, userName);
        QFETCH(QByteArray, key);
        QCOMPARE(SipPasswordCipher::deriveKey(userName), key);
    }

    // Cipher texts made by openssl under the derived key and the configured vector, opened by ours.
    void decryptSipPassword_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<bool>("opensslPads");
        QTest::addColumn<QString>("expected");

        const QString user = QStringLiteral("2001_example_osaka");
        QTest::newRow("ascii") << user << QByteArray("s3cret-Pass!") << true << QStringLiteral("s3cret-Pass!");
        // The decrypted bytes are read as UTF-8, so multibyte text must come through intact.
        QTest::newRow("utf-8") << user << QStringLiteral("パスワード№1").toUtf8() << true << QStringLiteral("パスワード№1");
        // A 16-byte password gets a whole block of padding, so its cipher is two blocks long.
        QTest::newRow("exactly 16 bytes") << user << QByteArray("0123456789abcdef") << true
                                          << QStringLiteral("0123456789abcdef");
        // openssl pads empty input to one block; stripping that block leaves nothing, so decrypt
        // returns empty text.
        QTest::newRow("empty password") << user << QByteArray() << true << QString();
        QTest::newRow("user name of 10 characters") << QStringLiteral("user012345") << QByteArray("s3cret") << true
                                                    << QString();
        // These rows encrypt one unpadded block whose final bytes are bad PKCS7, so only decrypt's
        // padding check can make the result empty.
        QTest::newRow("padding last byte 0") << user << QByteArray(QByteArray("abcdefghijklmno") + '\0') << false << QString();
        QTest::newRow("padding last byte 17") << user << QByteArray(16, 17) << false << QString();
        QTest::newRow("padding bytes unequal") << user << QByteArray("abcdefghijkl\x01\x04\x04\x04") << false
                                               << QString();
    }

    void decryptSipPassword()
    {
        QFETCH(QString, userName);
        QFETCH(QByteArray, plain);
        QFETCH(bool, opensslPads);
        QFETCH(QString, expected);

        // The 10-character name gives a 30-byte key that openssl would zero-extend; encrypt under a
        // proper 32-byte key then, so only our key check can make the result empty.
        QByteArray key = SipPasswordCipher::deriveKey(userName);
        // Only the 10-character name is affected: leftJustified fills the key up to 32 bytes with
        // 'x' and, with truncate set, never lets it grow past 32.
        key = key.leftJustified(32, 'x', true);
        // This is the vector production uses, so openssl's cipher is one that decrypt can open.
        const QByteArray iv(ServiceConfig::kSipPasswordIv);
        const QByteArray cipher = opensslEncrypt(plain, key, iv, opensslPads);
        QVERIFY2(!cipher.isEmpty(), "openssl enc failed");

        // decrypt takes Base64 text, so the raw cipher is encoded first.
        QCOMPARE(SipPasswordCipher::decrypt(QString::fromLatin1(cipher.toBase64()), userName), expected);
    }

    void decryptRejectsPartialBlock()
    {
        const QString user = QStringLiteral("2001_example_osaka");
        // Six bytes with padding make one 16-byte block. The size is asserted next so that the
        // cuts below are known to break block alignment.
        const QByteArray cipher = opensslEncrypt("s3cret", SipPasswordCipher::deriveKey(user),
                                                 QByteArray(ServiceConfig::kSipPasswordIv), true);
        QCOMPARE(cipher.size(), 16);
        // Fifteen bytes fall short of a block, and nineteen bytes spill into a partial second
        // block; both must give empty text.
        QCOMPARE(SipPasswordCipher::decrypt(QString::fromLatin1(cipher.left(15).toBase64()), user), QString());
        QCOMPARE(SipPasswordCipher::decrypt(QString::fromLatin1(QByteArray(cipher + "xyz").toBase64()), user), QString());
    }
};

QTEST_GUILESS_MAIN(TestAesEncryption)
#include "tst_aesencryption.moc"
