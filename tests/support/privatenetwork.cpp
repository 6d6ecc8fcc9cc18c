#include "privatenetwork.h"

#include <QCoreApplication>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
bool loopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP | IFF_RUNNING, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    if (fd >= 0)
        ::close(fd);
    return up;
}
} // namespace

bool PrivateNetwork::enterOwnNamespace(const char *who)
{
    if (::unshare(CLONE_NEWNET) != 0) {
        std::fprintf(stderr, "%s: cannot make a network namespace of its own (%s); it needs root\n", who,
                     std::strerror(errno));
        return false;
    }
    if (!loopbackUp()) {
        std::fprintf(stderr, "%s: cannot bring the loopback interface up (%s)\n", who, std::strerror(errno));
        return false;
    }
    return true;
}

NamespacePair::~NamespacePair()
{
    if (m_serverFd >= 0)
        ::close(m_serverFd);
}

bool NamespacePair::setUp()
{
    // The server side is made by this thread and left again at once; the descriptor keeps it alive.
    const int phoneFd = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (phoneFd < 0 || ::unshare(CLONE_NEWNET) != 0) {
        qWarning("cannot make the server namespace: %s", std::strerror(errno));
        if (phoneFd >= 0)
            ::close(phoneFd);
        return false;
    }
    m_serverFd = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const bool serverLoopback = loopbackUp();
    const bool back = ::setns(phoneFd, CLONE_NEWNET) == 0;
    ::close(phoneFd);
    if (m_serverFd < 0 || !serverLoopback || !back) {
        qWarning("cannot prepare the server namespace: %s", std::strerror(errno));
        return false;
    }
    const QString serverNamespace =
        QStringLiteral("/proc/%1/fd/%2").arg(QCoreApplication::applicationPid()).arg(m_serverFd);
    const QString phone = QString::fromLatin1(phoneLink);
    const QString server = QString::fromLatin1(serverLink);
    return ipOnPhone({QStringLiteral("link"), QStringLiteral("add"), phone, QStringLiteral("type"),
                      QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), server,
                      QStringLiteral("netns"), serverNamespace}) &&
           ipOnPhone({QStringLiteral("addr"), QStringLiteral("add"),
                      QString::fromLatin1(phoneAddress) + QStringLiteral("/24"), QStringLiteral("dev"),
                      phone}) &&
           ipOnServer({QStringLiteral("addr"), QStringLiteral("add"),
                       QString::fromLatin1(serverAddress) + QStringLiteral("/24"), QStringLiteral("dev"),
                       server}) &&
           ipOnServer({QStringLiteral("link"), QStringLiteral("set"), server, QStringLiteral("up")}) &&
           ipOnPhone({QStringLiteral("link"), QStringLiteral("set"), phone, QStringLiteral("up")});
}

std::function<void()> NamespacePair::childSetup() const
{
    const int fd = m_serverFd;
    return [fd] {
        if (::setns(fd, CLONE_NEWNET) != 0)
            ::_exit(126); // never run a server peer in the phone's namespace by mistake
    };
}

bool NamespacePair::ipOnPhone(const QStringList &arguments) const
{
    return runIp(arguments, false);
}

bool NamespacePair::ipOnServer(const QStringList &arguments) const
{
    return runIp(arguments, true);
}

bool NamespacePair::runIp(const QStringList &arguments, bool onServer) const
{
    QProcess ip;
    ip.setProcessChannelMode(QProcess::MergedChannels);
    if (onServer)
        ip.setChildProcessModifier(childSetup());
    ip.start(QStringLiteral("ip"), arguments);
    const bool ok =
        ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
    if (!ok)
        qWarning("ip %s (%s side): %s", qPrintable(arguments.join(QLatin1Char(' '))),
                 onServer ? "server" : "phone", ip.readAll().constData());
    return ok;
}
