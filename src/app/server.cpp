#include "app/server.h"

#include "app/linktarget.h"
#include "app/logger.h"

#include <QLocalServer>
#include <QLocalSocket>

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
}

void Server::solt_ready_read_handler()
{
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket)
        return;
    const QString text = QString::fromUtf8(socket->readAll());
    m_target->redavUVClineProtocol(text);
    socket->write(QByteArrayLiteral("OK"));
    socket->flush();
}
