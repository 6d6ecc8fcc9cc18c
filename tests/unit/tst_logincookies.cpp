/*
 * Checks LoginCookies::parseCookieAndCombine, which joins the name=value parts of the first two
 * Set-Cookie lines into one string, each part ending in a semicolon, both from raw header text and
 * from a live QNetworkReply. Failure rows expect an empty result plus exactly one failed line in
 * the log, so each call runs with a fresh Logger installed as the default and removed right after.
 */
#include "api/logincookies.h"
#include "base/logger.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

class TestLoginCookies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cookieCombination_data()
    {
        QTest::addColumn<QString>("setCookie");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("logsFailure");

        // Each line keeps only the text up to and including its first semicolon, so attributes
        // such as path and HttpOnly vanish: "a=1; path=/" gives "a=1;".
        QTest::newRow("two cookies") << QStringLiteral("a=1; path=/\nb=2; HttpOnly") << QStringLiteral("a=1;b=2;")
                                     << false;
        // Only the first two lines count; the third cookie never appears.
        QTest::newRow("third cookie ignored") << QStringLiteral("a=1; path=/\nb=2; Secure\nc=3; path=/")
                                              << QStringLiteral("a=1;b=2;") << false;
        QTest::newRow("single cookie") << QStringLiteral("sid=xyz; Path=/; Secure") << QStringLiteral("sid=xyz;")
                                       << false;
        // A line without a semicolon fails the whole result even when the other line is well
        // formed, as the next rows show.
        QTest::newRow("no semicolon") << QStringLiteral("a=1") << QString() << true;
        QTest::newRow("no header") << QString() << QString() << true;
        QTest::newRow("second without semicolon") << QStringLiteral("a=1; path=/\nb=2") << QString() << true;
        QTest::newRow("first without semicolon") << QStringLiteral("a=1\nb=2; path=/") << QString() << true;
    }

    void cookieCombination()
    {
        QFETCH(QString, setCookie);
        QFETCH(QString, expected);
        QFETCH(bool, logsFailure);

        QTemporaryDir dir;
        Logger logger(dir.path());
        Logger::setDefault(&logger);
        const QString cookies = LoginCookies::parseCookieAndCombine(setCookie);
        Logger::setDefault(nullptr);

        QCOMPARE(cookies, expected);
        QFile log(logger.filePath());
        // A log that cannot be opened means nothing was written, which counts as an empty log.
        const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        if (logsFailure) {
            QVERIFY2(QRegularExpression(QStringLiteral("^\\[[-0-9: ]+\\] \\[parseCookieAndCombine\\] failed\\n$"))
                         .match(logged)
                         .hasMatch(),
                     qPrintable(logged));
        } else {
            QCOMPARE(logged, QString());
        }
    }

    // The network layer joins repeated Set-Cookie headers with a line break; checked against a real
    // HTTP reply from 127.0.0.1.
    void cookieFromNetworkReply()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, &server, [&server] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // A chunk without the blank line that ends the request headers gets no answer yet.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                // The expires value contains a comma, so splitting on commas would cut the first
                // cookie; the reply overload must still yield both name=value parts.
                socket->write("HTTP/1.1 200 OK\r\nSet-Cookie: XSRF-TOKEN=abc%3D; expires=Tue, 01 Jan 2030 00:00:00 GMT; "
                              "path=/\r\nSet-Cookie: session=s1; path=/; HttpOnly\r\nContent-Length: 0\r\n"
                              "Connection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        });

        QNetworkAccessManager manager;
        QNetworkReply *reply =
            manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/login").arg(server.serverPort()))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        // The %3D in the cookie value is kept as sent, not decoded.
        QCOMPARE(LoginCookies::parseCookieAndCombine(reply), QStringLiteral("XSRF-TOKEN=abc%3D;session=s1;"));
        reply->deleteLater();
    }
};

QTEST_MAIN(TestLoginCookies)
#include "tst_logincookies.moc"
