#include "programinstance.h"

#include "views/common/webpages.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {
bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target))
            return false;
    }
    return true;
}

// The libraries the program loads from beside itself: its web pages module and, where the build
// made one, its audio-only media library.
bool copyLibraries(const QString &from, const QString &to)
{
    const QStringList libraries = QDir(from).entryList({QStringLiteral("*.so"), QStringLiteral("*.so.*")}, QDir::Files);
    for (const QString &library : libraries) {
        if (!QFile::copy(from + QLatin1Char('/') + library, to + QLatin1Char('/') + library))
            return false;
    }
    return libraries.contains(QLatin1String(WebPages::kModuleFile));
}
} // namespace

ProgramInstall::ProgramInstall()
{
    const QString built = QStringLiteral(VANTUAI_BINARY_DIR "/bin");
    m_valid = QFile::copy(built + QStringLiteral("/vantuai"), executable()) &&
              QFile::setPermissions(executable(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
              copyLibraries(built, m_dir.path()) &&
              copyTree(built + QStringLiteral("/share"), m_dir.filePath(QStringLiteral("share"))) &&
              QDir().mkpath(runtimeDir());
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ProgramInstall::executable() const
{
    return m_dir.filePath(QStringLiteral("vantuai"));
}

QString ProgramInstall::runtimeDir() const
{
    return m_dir.filePath(QStringLiteral("run"));
}

QString ProgramInstall::logFile() const
{
    return m_dir.filePath(QStringLiteral("data/logs/logger"));
}

QString ProgramInstall::readLog() const
{
    QFile f(logFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QProcessEnvironment ProgramInstall::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("share-home")));
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/vantuai-test"));
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

ProgramInstance::ProgramInstance(const ProgramInstall &install) : m_install(install)
{
    m_process.setProcessEnvironment(install.environment());
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardErrorFile(QProcess::nullDevice());
}

ProgramInstance::~ProgramInstance()
{
    stop();
}

void ProgramInstance::useDisplay(const QString &display)
{
    QProcessEnvironment env = m_process.processEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.remove(QStringLiteral("QSG_RHI_BACKEND"));
    m_process.setProcessEnvironment(env);
}

void ProgramInstance::setEnvironmentValue(const QString &name, const QString &value)
{
    QProcessEnvironment env = m_process.processEnvironment();
    env.insert(name, value);
    m_process.setProcessEnvironment(env);
}

bool ProgramInstance::start(const QStringList &arguments)
{
    m_process.start(m_install.executable(), arguments);
    return m_process.waitForStarted(10000);
}

bool ProgramInstance::waitForFinished(int timeoutMs)
{
    return m_process.waitForFinished(timeoutMs);
}

bool ProgramInstance::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

int ProgramInstance::exitCode() const
{
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString ProgramInstance::standardOutput()
{
    m_stdout += m_process.readAllStandardOutput();
    return QString::fromUtf8(m_stdout);
}

void ProgramInstance::kill()
{
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void ProgramInstance::stop()
{
    if (!isRunning())
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        kill();
}

bool waitForLog(const ProgramInstall &install, const QRegularExpression &pattern, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (pattern.match(install.readLog()).hasMatch())
            return true;
        QTest::qWait(50);
    }
    return false;
}
