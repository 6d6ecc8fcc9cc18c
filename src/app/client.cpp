#include "app/client.h"

#include <QElapsedTimer>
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

bool Client::send(const QString &text, int timeoutMs)
{
    const QByteArray bytes = text.toUtf8();
    if (m_socket->write(bytes) != bytes.size())
        return false;
    m_socket->flush();
    QElapsedTimer timer;
    timer.start();
    QByteArray answer = m_socket->readAll();
    // The answer may come in pieces; a closed connection or the time-out ends the wait.
    while (answer.size() < 2) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || !m_socket->waitForReadyRead(int(left)))
            break;
        answer += m_socket->readAll();
    }
    return answer.startsWith("OK");
}
