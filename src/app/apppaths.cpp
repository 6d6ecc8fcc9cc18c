#include "app/apppaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_dataDir;
bool g_perUser = false;
} // namespace

void AppPaths::init(const QString &programDir)
{
    const QFileInfo program(programDir);
    const QString local = QDir(programDir).absoluteFilePath(QStringLiteral("data"));
    // An existing data directory we can write to wins; otherwise the program directory must be
    // writable for us to create one there.
    const bool localUsable =
        QFileInfo(local).isDir() ? QFileInfo(local).isWritable() : program.isWritable();
    if (localUsable) {
        g_dataDir = local;
        g_perUser = false;
    } else {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        g_dataDir = QDir(base).absoluteFilePath(QStringLiteral("vantuai/data"));
        g_perUser = true;
        QDir().mkpath(QFileInfo(g_dataDir).absolutePath());
    }
    makePrivateDir(g_dataDir);
    makePrivateDir(logDir());
}

void AppPaths::initWithDataDir(const QString &dataDir)
{
    g_dataDir = QDir(dataDir).absolutePath();
    g_perUser = false;
    makePrivateDir(g_dataDir);
    makePrivateDir(logDir());
}

QString AppPaths::dataDir()
{
    return g_dataDir;
}

QString AppPaths::logDir()
{
    return g_dataDir + QStringLiteral("/logs");
}

QString AppPaths::dataFile(const QString &name)
{
    return g_dataDir + QLatin1Char('/') + name;
}

bool AppPaths::usesPerUserLocation()
{
    return g_perUser;
}

void AppPaths::makePrivateDir(const QString &path)
{
    // The data directory holds passwords: owner access only.
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
