#include "app/server.h"

#include "app/linktarget.h"
#include "base/logger.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace {
constexpr char kIdleTimerName[] = "idleTimer";
constexpr char kReceivedProperty[] = "vantuaiReceived";
} // namespace

Server::Server(const QString &name, LinkTarget *target, QObject *parent)
    : QObject(parent), mServer(new QLocalServer(this)), m_target(target)
{
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!mServer->listen(name)) {
        writeLog(QStringLiteral("[server] mServer listen failed 1"));
        QLocalServer::removeServer(name);
        if (!mServer->listen(name))
            writeLog(QStringLiteral("[server] mServer listen failed 2"));
    }
    if (!connect(mServer, &QLocalServer::newConnection, this, &Server::solt_socket_new_connection))
        writeLog(QStringLiteral("[server] connect failed"));
}

Server::~Server()
{
    delete mSocket.data();
    mServer->close();
}

bool Server::isListening() const
{
    return mServer->isListening();
}

void Server::solt_socket_new_connection()
{
    writeLog(QStringLiteral("[server] solt_socket_new_connection"));
    m_target->bringToFront();
    QLocalSocket *socket = mServer->nextPendingConnection();
    if (!socket) {
        writeLog(QStringLiteral("[server] mSocket == NULL"));
        return;
    }
    mSocket = socket;
    connect(socket, &QLocalSocket::readyRead, this, &Server::solt_ready_read_handler);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A second start writes as soon as it is connected. A peer that stays silent is closed after a
    // while, so that connections which never say anything do not pile up.
    auto *idle = new QTimer(socket);
    idle->setObjectName(QLatin1String(kIdleTimerName));
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] {
        writeLog(QStringLiteral("[server] idle connection closed"));
        socket->abort();
        socket->deleteLater();
    });
    idle->start(kIdleTimeoutMs);
}

void Server::solt_ready_read_handler()
{
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket)
        return;
    if (auto *idle = socket->findChild<QTimer *>(QLatin1String(kIdleTimerName)))
        idle->start(kIdleTimeoutMs);
    // Links are short. A peer that sends more than kMaxMessageBytes on one connection is not a
    // second start: nothing of it reaches the link handler, and the connection is closed.
    const qint64 received = socket->property(kReceivedProperty).toLongLong() + socket->bytesAvailable();
    socket->setProperty(kReceivedProperty, received);
    if (received > kMaxMessageBytes) {
        writeLog(QStringLiteral("[server] message longer than %1 bytes, connection closed").arg(kMaxMessageBytes));
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        return;
    }
    const QString text = QString::fromUtf8(socket->readAll());
    m_target->redavUVClineProtocol(text);
    socket->write(QByteArrayLiteral("OK"));
    socket->flush();
}
