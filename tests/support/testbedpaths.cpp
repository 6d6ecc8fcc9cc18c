/*
 * Builds paths under the source tree given at build time by VANTUAI_SOURCE_DIR, and finds the
 * helper programs through PATH, with a fixed path under /usr/bin as the fallback.
 */
#include "testbedpaths.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#ifndef VANTUAI_SOURCE_DIR
#error "VANTUAI_SOURCE_DIR must name the source directory"
#endif

namespace {
// Uses the PATH lookup when it finds the name; otherwise returns the fallback, even if no file
// exists there.
QString program(const QString &name, const QString &fallback)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? fallback : found;
}
} // namespace

QString TestbedPaths::sipTool(const QString &name)
{
    return QStringLiteral(VANTUAI_SOURCE_DIR "/tools/sip/") + name;
}

QString TestbedPaths::scenario(const QString &name)
{
    return QStringLiteral(VANTUAI_SOURCE_DIR "/tools/sip/scenarios/") + name;
}

QString TestbedPaths::sound(const QString &name)
{
    return QStringLiteral(VANTUAI_SOURCE_DIR "/share/sounds/") + name;
}

QString TestbedPaths::python()
{
    return program(QStringLiteral("python3"), QStringLiteral("/usr/bin/python3"));
}

QString TestbedPaths::sipp()
{
    return program(QStringLiteral("sipp"), QStringLiteral("/usr/bin/sipp"));
}

QString TestbedPaths::baresip()
{
    return program(QStringLiteral("baresip"), QStringLiteral("/usr/bin/baresip"));
}

void keepIfRequested(QTemporaryDir &dir)
{
    // Only whether the variable is set is checked. The directory is then left in place when the
    // QTemporaryDir is destroyed, and its path is logged.
    if (qEnvironmentVariableIsSet("VANTUAI_KEEP_PEER_DIRS")) {
        dir.setAutoRemove(false);
        qInfo("peer files kept in %s", qPrintable(dir.path()));
    }
}
