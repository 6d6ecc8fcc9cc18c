#include "api/extraca.h"

#include "base/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>

QStringList ExtraCa::configuredFiles(const QString &dataDir, const QStringList &arguments,
                                     const QString &environmentValue)
{
    QStringList files;
    const auto addOnce = [&files](const QString &file) {
        const QString path = QFileInfo(file).absoluteFilePath();
        if (!files.contains(path))
            files.append(path);
    };
    const QString dataDirCa = QDir(dataDir).filePath(QStringLiteral("ca.pem"));
    if (QFileInfo::exists(dataDirCa))
        addOnce(dataDirCa);
    for (const QString &argument : arguments) {
        if (argument.startsWith(optionPrefix()) && argument.size() > optionPrefix().size())
            addOnce(argument.mid(optionPrefix().size()));
    }
    if (!environmentValue.isEmpty())
        addOnce(environmentValue);
    return files;
}

bool ExtraCa::addToDefaultConfiguration(const QString &file, QString *error)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(file, input.errorString());
        return false;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(input.readAll(), QSsl::Pem);
    if (certificates.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 holds no PEM certificate").arg(file);
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Adding keeps the system roots; replacing them would lock out every public server.
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

int ExtraCa::install(const QString &dataDir, const QStringList &arguments)
{
    int added = 0;
    const QStringList files =
        configuredFiles(dataDir, arguments, qEnvironmentVariable(environmentVariable().toLatin1().constData()));
    for (const QString &file : files) {
        QString error;
        if (addToDefaultConfiguration(file, &error)) {
            writeLog(QStringLiteral("[ExtraCa] trusting the CA certificates in %1").arg(file), 1);
            ++added;
        } else {
            writeLog(QStringLiteral("[ExtraCa] %1").arg(error), 2);
        }
    }
    return added;
}
