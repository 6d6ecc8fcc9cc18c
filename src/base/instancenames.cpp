/*
 * Builds the per-user names for the single-instance shared-memory key and the local socket.
 */
#include "base/instancenames.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace InstanceNames {

QString markerKey()
{
#ifdef Q_OS_WIN
    return QStringLiteral("RedavUV");
#else
    return QStringLiteral("RedavUV-%1").arg(::getuid());
#endif
}

QString serverName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("RedavUVServer");
#else
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime directory is used only when it is set and exists as a directory; otherwise the
    // name gets the numeric user id, e.g. uid 1000 gives "RedavUVServer-1000".
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("RedavUVServer"));
    return QStringLiteral("RedavUVServer-%1").arg(::getuid());
#endif
}

} // namespace InstanceNames
