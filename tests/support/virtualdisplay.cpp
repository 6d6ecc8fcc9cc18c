#include "virtualdisplay.h"

#include "waituntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>

VirtualDisplay::VirtualDisplay()
    : m_server(QStringLiteral("Xvfb")), m_windowManager(QStringLiteral("openbox"))
{
}

bool VirtualDisplay::startWindowManager()
{
    // The server's socket can be there a moment before it accepts clients (or while the server that
    // had this number before is still going): a manager that could not open the display is started
    // again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!m_server.isRunning()) {
            m_error = QStringLiteral("the X server ended: ") + m_server.describe();
            return false;
        }
        // env keeps the PID: the manager is stopped by it.
        if (!m_windowManager.start(QStringLiteral("env"),
                                   {QStringLiteral("DISPLAY=") + m_name, QStringLiteral("openbox"), QStringLiteral("--sm-disable")},
                                   QDir::tempPath())) {
            m_error = m_windowManager.describe();
            return false;
        }
        // Up once it has taken the screen: it names itself on the root window (_NET_SUPPORTING_WM_CHECK).
        const bool up = waitUntil([&] {
            return !m_windowManager.isRunning() ||
                   run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                       .contains(QStringLiteral("window id"));
        }, 10000);
        if (up && m_windowManager.isRunning())
            return true;
        m_error = QStringLiteral("openbox did not come up: ") + m_windowManager.describe();
        m_windowManager.stop();
        waitUntil([] { return false; }, 500);
    }
    return false;
}

QString VirtualDisplay::run(const QString &program, const QStringList &arguments, int *exitCode) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(20000);
    if (exitCode)
        *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (!finished)
        process.kill();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QImage VirtualDisplay::grab(const QString &file) const
{
    int exitCode = -1;
    run(QStringLiteral(VANTUAI_BINARY_DIR "/tests/screen_grab"), {file}, &exitCode);
    QImage image;
    if (exitCode != 0 || !image.load(file, "PNG"))
        return QImage();
    return image;
}

bool VirtualDisplay::start()
{
    for (int number = 100; number < 200; ++number) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        const QString name = QStringLiteral(":%1").arg(number);
        if (!m_server.start(QStringLiteral("Xvfb"),
                            {name, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x900x24"),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                            QDir::tempPath())) {
            m_error = m_server.describe();
            return false;
        }
        // Ready once its socket is there; a server that lost the number to another ends instead.
        waitUntil([&] { return QFile::exists(socket) || !m_server.isRunning(); }, 10000);
        if (m_server.isRunning() && QFile::exists(socket)) {
            m_name = name;
            return true;
        }
        m_server.stop();
    }
    m_error = QStringLiteral("no free X display number from :100 to :199");
    return false;
}
