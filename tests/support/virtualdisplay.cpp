#include "virtualdisplay.h"

#include "waituntil.h"

#include <QFile>

VirtualDisplay::~VirtualDisplay()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

bool VirtualDisplay::start()
{
    for (int number = 100; number < 200; ++number) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        const QString name = QStringLiteral(":%1").arg(number);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral("Xvfb"), {name, QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        if (!m_server.waitForStarted(5000)) {
            m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
            return false;
        }
        // Ready once its socket is there; a server that lost the number to another ends instead.
        waitUntil([&] { return QFile::exists(socket) || m_server.state() == QProcess::NotRunning; }, 10000);
        if (m_server.state() == QProcess::Running && QFile::exists(socket)) {
            m_name = name;
            return true;
        }
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    m_error = QStringLiteral("no free X display number from :100 to :199");
    return false;
}
