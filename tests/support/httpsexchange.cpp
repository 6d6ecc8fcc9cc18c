#include "httpsexchange.h"

#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QSslSocket>

HttpsAnswer httpsExchange(quint16 port, const QString &caFile, const QByteArray &method, const QByteArray &target,
                          const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body)
{
    HttpsAnswer result;
    QSslSocket socket;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(caFile);
    socket.setSslConfiguration(tls);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForEncrypted(10000))
        return result;
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\n";
    request += "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\nConnection: close\r\n";
    for (const auto &[name, value] : headers)
        request += name + ": " + value + "\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket.write(request);
    // Connection: close, so the answer ends when the server closes.
    QByteArray answer;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000))))
            answer += socket.readAll();
    }
    answer += socket.readAll();
    const int bodyStart = answer.indexOf("\r\n\r\n");
    if (bodyStart < 0)
        return result;
    const QList<QByteArray> lines = answer.left(bodyStart).split('\n');
    result.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            result.headers.append({lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()});
    }
    result.body = answer.mid(bodyStart + 4);
    return result;
}
