/*
 * Lists the process's open descriptors under /proc/self/fd and returns each UDP socket bound to
 * the given port, IPv4 or IPv6. On other platforms, or for a port of zero or less, the list is
 * empty.
 */
#include "sip/sipsockets.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <QDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#endif

namespace SipSockets {

std::vector<int> udpSocketsOnPort(int port)
{
    std::vector<int> found;
#ifdef Q_OS_LINUX
    if (port <= 0)
        return found;
    const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const int fd = entry.toInt(&ok);
        struct stat info {};
        // Names that are not numbers, descriptors that fstat cannot read, and non-sockets are
        // skipped.
        if (!ok || fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        int type = 0;
        socklen_t typeLength = sizeof type;
        // Only datagram sockets count, so a TCP socket on the same port is left out.
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_DGRAM)
            continue;
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            continue;
        // Any other family, such as a Unix socket, keeps -1, which never matches the positive port
        // checked above.
        int boundPort = -1;
        if (address.ss_family == AF_INET)
            boundPort = ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
        else if (address.ss_family == AF_INET6)
            boundPort = ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
        if (boundPort == port)
            found.push_back(fd);
    }
#else
    Q_UNUSED(port)
#endif
    return found;
}

} // namespace SipSockets
