#include "listeningsockets.h"

#include <QFile>
#include <QList>

namespace {
// st value of a listening socket in the kernel's tables.
constexpr int kListenState = 0x0A;

bool listedAsListening(const QString &table, quint16 port)
{
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false; // no IPv6 table when the kernel has no IPv6
    file.readLine();  // the column titles
    while (!file.atEnd()) {
        // "  0: 0100007F:0D10 00000000:0000 0A ...": local address:port, remote, state, all hex.
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() < 4)
            continue;
        const QByteArray local = fields.at(1);
        const int colon = local.lastIndexOf(':');
        bool portOk = false;
        bool stateOk = false;
        const uint localPort = local.mid(colon + 1).toUInt(&portOk, 16);
        const int state = fields.at(3).toInt(&stateOk, 16);
        if (colon > 0 && portOk && stateOk && localPort == port && state == kListenState)
            return true;
    }
    return false;
}
} // namespace

bool tcpPortListening(quint16 port)
{
    return listedAsListening(QStringLiteral("/proc/net/tcp"), port) ||
           listedAsListening(QStringLiteral("/proc/net/tcp6"), port);
}
