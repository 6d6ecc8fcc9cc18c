#include "freeport.h"

#include <QHostAddress>
#include <QMutex>
#include <QSet>
#include <QTcpServer>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace {
QMutex s_mutex;
QSet<quint16> s_handedOut;

bool isFree(quint16 port, std::vector<std::unique_ptr<QObject>> &holders)
{
    auto udp = std::make_unique<QUdpSocket>();
    if (!udp->bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress))
        return false;
    auto tcp = std::make_unique<QTcpServer>();
    if (!tcp->listen(QHostAddress::LocalHost, port))
        return false;
    holders.push_back(std::move(udp));
    holders.push_back(std::move(tcp));
    return true;
}
} // namespace

quint16 FreePort::take(int span)
{
    QMutexLocker lock(&s_mutex);
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Let the system pick a port, then check the span after it. Keep every
        // socket open until the whole span is checked.
        std::vector<std::unique_ptr<QObject>> holders;
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::LocalHost, 0))
            return 0;
        const quint16 first = probe.localPort();
        probe.close();
        if (first + span - 1 > 65535)
            continue;
        bool ok = true;
        for (int i = 0; i < span && ok; ++i) {
            const quint16 port = quint16(first + i);
            ok = !s_handedOut.contains(port) && isFree(port, holders);
        }
        if (!ok)
            continue;
        for (int i = 0; i < span; ++i)
            s_handedOut.insert(quint16(first + i));
        return first;
    }
    return 0;
}
