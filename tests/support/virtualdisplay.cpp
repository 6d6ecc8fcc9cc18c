#include "virtualdisplay.h"

#include "waituntil.h"

#include <QDir>
#include <QFile>

VirtualDisplay::VirtualDisplay()
    : m_server(QStringLiteral("Xvfb"))
{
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
