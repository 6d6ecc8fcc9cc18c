// Extra CA certificates: where they are configured, bad files, and that a server signed by the added
// CA is trusted while the system roots stay.
#include "api/extraca.h"
#include "standinserver.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

// Checks ExtraCa in two ways: which certificate files it collects from the data directory, the
// command line and the environment, and what adding a file does to Qt's process-wide default TLS
// configuration.
class TestApiExtraCa : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void configuredFiles_data();
    void configuredFiles();
    void badFilesAddNothing_data();
    void badFilesAddNothing();
    void addedCaIsTrustedAndSystemRootsStay();

private:
    // The network error of a GET to the stand-in's version check with the default TLS configuration.
    QNetworkReply::NetworkError versionCheckError(const StandinServer &standin);
};

void TestApiExtraCa::configuredFiles_data()
{
    QTest::addColumn<bool>("dataDirCa");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QStringList>("expected"); // names relative to the temporary directory

    // The argument "noCheck" is not an --extra-ca option, and the data directory has no ca.pem, so
    // no file is collected.
    QTest::newRow("nothing configured") << false << QStringList{"vantuai", "noCheck"} << "" << QStringList{};
    QTest::newRow("ca.pem in the data directory") << true << QStringList{"vantuai"} << "" << QStringList{"data/ca.pem"};
    QTest::newRow("option") << false << QStringList{"vantuai", "--extra-ca=@/company.pem"} << ""
                            << QStringList{"company.pem"};
    QTest::newRow("environment") << false << QStringList{"vantuai"} << "@/env.pem" << QStringList{"env.pem"};
    // The environment names the same data/ca.pem, so that path is listed only once, and it comes
    // before the option's file.
    QTest::newRow("all three, each once, in order")
        << true << QStringList{"vantuai", "--extra-ca=@/company.pem"} << "@/data/ca.pem"
        << QStringList{"data/ca.pem", "company.pem"};
    // An option with an empty value adds no path.
    QTest::newRow("option without a file") << false << QStringList{"--extra-ca="} << "" << QStringList{};
}

void TestApiExtraCa::configuredFiles()
{
    QFETCH(bool, dataDirCa);
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    // The data directory always exists. Its ca.pem is created empty, so being listed depends on
    // the file existing, not on what it holds.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data")));
    if (dataDirCa) {
        QFile file(dir.filePath(QStringLiteral("data/ca.pem")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Each '@' becomes the temporary directory's path, so "--extra-ca=@/company.pem" names a file
    // in it. company.pem and env.pem are never created, yet they are still expected in the result.
    for (QString &argument : arguments)
        argument.replace(QLatin1Char('@'), dir.path());
    environment.replace(QLatin1Char('@'), dir.path());
    QStringList expectedPaths;
    for (const QString &name : expected)
        expectedPaths.append(dir.filePath(name));
    QCOMPARE(ExtraCa::configuredFiles(dir.filePath(QStringLiteral("data")), arguments, environment), expectedPaths);
}

void TestApiExtraCa::badFilesAddNothing_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the file does not exist
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << QByteArray() << "cannot read";
    QTest::newRow("not a certificate") << QByteArray("hello\n") << "holds no PEM certificate";
    QTest::newRow("broken PEM") << QByteArray("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n")
                                << "holds no PEM certificate";
}

void TestApiExtraCa::badFilesAddNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ca.pem"));
    // Empty content leaves the file unwritten, which gives the missing-file case.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The CA list is captured so the final comparison can show that a failed add leaves the
    // default configuration unchanged.
    const auto before = QSslConfiguration::defaultConfiguration().caCertificates();
    QString error;
    QVERIFY(!ExtraCa::addToDefaultConfiguration(path, &error));
    // The message must carry both the reason and the file's path.
    QVERIFY2(error.contains(reason) && error.contains(path), qPrintable(error));
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates(), before);
}

QNetworkReply::NetworkError TestApiExtraCa::versionCheckError(const StandinServer &standin)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("https://%1/api/mobile/checkVersion").arg(standin.address())));
    QNetworkReply *reply = network.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // If finished does not arrive within 15 s, the result is TimeoutError, so the caller's
    // comparison fails instead of waiting forever.
    if (!finished.wait(15000))
        return QNetworkReply::TimeoutError;
    const auto error = reply->error();
    delete reply;
    return error;
}

void TestApiExtraCa::addedCaIsTrustedAndSystemRootsStay()
{
    StandinServer standin;
    QString error;
    QVERIFY2(standin.start(&error), qPrintable(error));
    QCOMPARE(versionCheckError(standin), QNetworkReply::SslHandshakeFailedError);

    const auto before = QSslConfiguration::defaultConfiguration().caCertificates();
    QVERIFY2(ExtraCa::addToDefaultConfiguration(standin.caFile(), &error), qPrintable(error));
    const auto after = QSslConfiguration::defaultConfiguration().caCertificates();
    // Exactly one certificate is added, and the loop below checks that every earlier root is still
    // present.
    QCOMPARE(after.size(), before.size() + 1);
    for (const QSslCertificate &root : before)
        QVERIFY(after.contains(root));
    // Without the Basic credential the server answers 401: the TLS handshake itself succeeded.
    const auto afterError = versionCheckError(standin);
    QVERIFY(afterError != QNetworkReply::SslHandshakeFailedError);
    QVERIFY(afterError == QNetworkReply::NoError || afterError == QNetworkReply::AuthenticationRequiredError);
}

// The tests need only QCoreApplication and networking, so they run without a GUI.
QTEST_GUILESS_MAIN(TestApiExtraCa)
#include "tst_api_extraca.moc"
