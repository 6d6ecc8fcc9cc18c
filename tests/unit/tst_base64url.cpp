/*
 * Checks Base64Url::base64UrlDecode on the URL-safe alphabet, where '-' and '_' stand for '+' and
 * '/'. Trailing '=' padding may be present or dropped, and the decoded bytes come back as UTF-8
 * text; empty input gives empty text.
 */
#include "api/base64url.h"

#include <QTest>

class TestBase64Url : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void base64UrlDecode_data()
    {
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<QString>("decoded");
        // A token payload with its '=' padding removed must still decode.
        QTest::newRow("token payload, padding dropped") << QStringLiteral("eyJlbWFpbCI6ImFAYi5jIn0")
                                                        << QStringLiteral("{\"email\":\"a@b.c\"}");
        QTest::newRow("utf-8 with padding") << QStringLiteral("eyJlbWFpbCI6IuWxseeUsEBleGFtcGxlLmpwIn0=")
                                            << QStringLiteral("{\"email\":\"山田@example.jp\"}");
        QTest::newRow("underscore") << QStringLiteral("YWI_Pn4") << QStringLiteral("ab?>~");
        QTest::newRow("hyphen") << QStringLiteral("YT4-Yj8") << QStringLiteral("a>>b?");
        QTest::newRow("empty") << QString() << QString();
    }

    void base64UrlDecode()
    {
        QFETCH(QString, encoded);
        QFETCH(QString, decoded);
        QCOMPARE(Base64Url::base64UrlDecode(encoded), decoded);
    }
};

QTEST_MAIN(TestBase64Url)
#include "tst_base64url.moc"
