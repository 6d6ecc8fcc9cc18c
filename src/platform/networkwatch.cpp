/*
 * Watches for network changes through a non-blocking rtnetlink socket subscribed to link, address
 * and route groups; a QSocketNotifier calls readNotifications when data arrives. readNotifications
 * only drains the socket and restarts the single-shot settle timer, so a burst of notifications
 * ends in one compare after kSettleMs of quiet. compare rebuilds the text description from
 * getifaddrs and the /proc route tables. It emits changed with the sorted line differences against
 * m_last, which the constructor seeds. Off Linux no socket is opened and changed is never emitted.
 */
#include "platform/networkwatch.h"

#include <QFile>
#include <QSet>
#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
#ifdef Q_OS_LINUX
// Formats an IPv4 or IPv6 address as text; any other family is handled as IPv6, so describeNetwork
// filters to those two first.
QString addressText(const sockaddr *address)
{
    // Sized for the longest IPv6 text and zeroed, so a failing inet_ntop yields an empty string.
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text, sizeof text);
    else
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

// The routes the kernel lists in /proc (main and local tables alike); link-local and multicast IPv6
// routes come and go with every interface's address negotiation and say nothing about reachability.
QStringList routeLines()
{
    QStringList lines;
    QFile ipv4(QStringLiteral("/proc/net/route"));
    if (ipv4.open(QIODevice::ReadOnly)) {
        ipv4.readLine(); // header
        while (!ipv4.atEnd()) {
            const QList<QByteArray> fields = ipv4.readLine().simplified().split(' ');
            // Fields stay as the kernel's hex text, e.g. "eth0 0000FEA9 00000000 0001 0 0 0
            // 0000FFFF" gives "route eth0 0000FEA9/0000FFFF via 00000000"; lines are only
            // compared, so nothing is decoded.
            if (fields.size() >= 8) // interface, destination, gateway, flags, ..., mask
                lines << QStringLiteral("route %1 %2/%3 via %4")
                             .arg(QString::fromLatin1(fields[0]), QString::fromLatin1(fields[1]),
                                  QString::fromLatin1(fields[7]), QString::fromLatin1(fields[2]));
        }
    }
    QFile ipv6(QStringLiteral("/proc/net/ipv6_route"));
    if (ipv6.open(QIODevice::ReadOnly)) {
        while (!ipv6.atEnd()) {
            const QList<QByteArray> fields = ipv6.readLine().simplified().split(' ');
            // Each ipv6_route line has ten fields: destination, prefix length, source, source
            // prefix length, next hop, metric, reference count, use count, flags, interface.
            if (fields.size() < 10)
                continue;
            const QByteArray &destination = fields[0];
            // Destinations are 32 hex digits without colons, so these prefix tests select
            // link-local and multicast routes.
            if (destination.startsWith("fe80") || destination.startsWith("ff"))
                continue;
            lines << QStringLiteral("route6 %1 %2/%3 via %4")
                         .arg(QString::fromLatin1(fields[9]), QString::fromLatin1(destination),
                              QString::fromLatin1(fields[1]), QString::fromLatin1(fields[4]));
        }
    }
    return lines;
}
#endif
} // namespace

NetworkWatch::NetworkWatch(QObject *parent) : QObject(parent)
{
    // Single-shot and restarted by each notification, so it fires once, kSettleMs after the last
    // one.
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &NetworkWatch::compare);
#ifdef Q_OS_LINUX
    // Non-blocking, so the drain loop in readNotifications ends when the socket is empty instead
    // of stalling the event loop.
    m_fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (m_fd < 0)
        return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups =
        RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    // On any failure m_fd stays -1, isWatching reports false, and the settle timer is never
    // started.
    if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &NetworkWatch::readNotifications);
    // The baseline is taken after binding, so a change between the two steps is still notified and
    // compared.
    m_last = describeNetwork();
#endif
}

NetworkWatch::~NetworkWatch()
{
    // Deleted before the descriptor is closed, so the notifier never watches a closed descriptor.
    delete m_notifier;
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

void NetworkWatch::readNotifications()
{
#ifdef Q_OS_LINUX
    // The notifications only say that something changed; what changed is read afresh once they settle,
    // so a notification lost to a full socket buffer (ENOBUFS) loses nothing either.
    char buffer[8192];
    // Reads until recv fails with anything but ENOBUFS (normally EAGAIN on the empty socket); an
    // overflow is skipped and reading continues. The contents are discarded.
    while (::recv(m_fd, buffer, sizeof buffer, 0) > 0 || errno == ENOBUFS) {
    }
#endif
    m_settle.start();
}

void NetworkWatch::compare()
{
    const QStringList now = describeNetwork();
    // Equal descriptions, e.g. an address dropped and re-added within the settle time, emit
    // nothing.
    if (now == m_last)
        return;
    const QSet<QString> before(m_last.cbegin(), m_last.cend());
    const QSet<QString> after(now.cbegin(), now.cend());
    // Example: before {A, B} and after {B, C} give gone [A] and added [C]; both are sorted because
    // QSet order is arbitrary.
    QStringList gone = QSet<QString>(before).subtract(after).values();
    QStringList added = QSet<QString>(after).subtract(before).values();
    gone.sort();
    added.sort();
    m_last = now;
    Q_EMIT changed(gone, added);
}

QStringList NetworkWatch::describeNetwork()
{
    QStringList lines;
#ifdef Q_OS_LINUX
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
            if (!entry->ifa_addr ||
                (entry->ifa_addr->sa_family != AF_INET && entry->ifa_addr->sa_family != AF_INET6))
                continue;
            // Both flags are required: an interface configured up but without carrier is not
            // counted as usable.
            if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_RUNNING) == 0)
                continue;
            // Link-local IPv6 addresses are skipped like the link-local routes in routeLines.
            if (entry->ifa_addr->sa_family == AF_INET6 &&
                IN6_IS_ADDR_LINKLOCAL(&reinterpret_cast<const sockaddr_in6 *>(entry->ifa_addr)->sin6_addr))
                continue;
            lines << QStringLiteral("address %1 %2")
                         .arg(QString::fromLocal8Bit(entry->ifa_name), addressText(entry->ifa_addr));
        }
        // Freed only when getifaddrs succeeded; on failure only the routes are described.
        freeifaddrs(list);
    }
    lines << routeLines();
#endif
    // Sorted so that equal networks compare equal whatever order the kernel listed them in.
    lines.sort();
    return lines;
}
