#include "app/client.h"

#include <QLocalSocket>

Client::Client(QObject *parent) : QObject(parent), m_socket(new QLocalSocket(this)) {}

Client::~Client()
{
    m_socket->disconnectFromServer();
}

bool Client::connectToServer(const QString &name, int timeoutMs)
{
    m_socket->connectToServer(name, QIODevice::ReadWrite);
    return m_socket->waitForConnected(timeoutMs);
}

void Client::send(const QString &text, int timeoutMs)
{
    m_socket->write(text.toUtf8());
    m_socket->flush();
    if (m_socket->bytesAvailable() == 0)
        m_socket->waitForReadyRead(timeoutMs);
    m_socket->readAll(); // the answer is "OK"; nothing depends on it
}
