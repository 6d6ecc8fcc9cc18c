/*
 * Decides where the data directory lives and keeps the choice in two file-scope globals that the
 * accessors read. init() judges whether programDir can hold the data and passes that yes or no to
 * chooseDataDir(). It then records whether the result lies outside programDir and creates the data
 * and logs directories with owner-only rights. initWithDataDir() skips the choice. Until one of
 * the two has run, g_dataDir is empty and logDir() returns just "/logs".
 */
#include "base/apppaths.h"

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
    const QString local = QDir(programDir).absoluteFilePath(QStringLiteral("data"));
    // An existing data directory must itself be writable; otherwise we must be able to create it.
    const bool writable = QFileInfo(local).isDir() ? QFileInfo(local).isWritable() : QFileInfo(programDir).isWritable();
    const bool installed = QFileInfo::exists(QDir(programDir).absoluteFilePath(QLatin1String(installedCopyMarker)));
    g_dataDir = chooseDataDir(programDir, writable && !installed,
                              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // Per-user means the chosen directory is not below programDir; the added '/' stops a sibling
    // such as "/opt/appdata" from counting as below "/opt/app".
    g_perUser = !g_dataDir.startsWith(QDir(programDir).absolutePath() + QLatin1Char('/'));
    makePrivateDir(g_dataDir);
    makePrivateDir(logDir());
}

QString AppPaths::chooseDataDir(const QString &programDir, bool programDirWritable, const QString &perUserBase)
{
    if (programDirWritable)
        return QDir(programDir).absoluteFilePath(QStringLiteral("data"));
    return QDir(perUserBase).absoluteFilePath(QStringLiteral("vantuai/data"));
}

void AppPaths::initWithDataDir(const QString &dataDir)
{
    g_dataDir = QDir(dataDir).absolutePath();
    // Always false here, wherever dataDir lies.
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
    // Only the last path component gets owner-only rights; any parent directories that mkpath
    // created keep their default mode.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
