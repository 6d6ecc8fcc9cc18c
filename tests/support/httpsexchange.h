#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One blocking HTTPS request to 127.0.0.1:port on its own socket, trusting caFile (the stand-in's
// test CA). It never runs the test's event loop, so no reply or timer of the code under test fires
// inside it. Test thread.
struct HttpsAnswer {
    int status = 0; // 0: no answer
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

HttpsAnswer httpsExchange(quint16 port, const QString &caFile, const QByteArray &method, const QByteArray &target,
                          const QList<QPair<QByteArray, QByteArray>> &headers = {},
                          const QByteArray &body = QByteArray());
