#pragma once

#include "peerprocess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The demo's services as scripts/run starts them (tools/demo/demo_services.py: kamailio with the
// company's accounts and extensions, the stand-in account server following kamailio's accounting,
// the colleague and the test number as baresip far ends), on free 127.0.0.1 ports in a temporary
// directory. Stopped by PID in stop() and in the destructor (the service starter stops its own
// children). Test thread only.
class DemoServices {
public:
    DemoServices();
    ~DemoServices();

    // Starts the services and waits for "READY sip=<port> http=<port>".
    bool start(int timeoutMs = 120000);
    void stop() { m_process.stop(10000); }

    quint16 sipPort() const { return m_sipPort; }
    quint16 httpPort() const { return m_httpPort; }
    QString workDir() const { return m_dir.path(); }
    // services.json: ports, demo accounts' extensions, the test number.
    QJsonObject info() const;
    QString caFile() const { return m_dir.filePath(QStringLiteral("standin/ca.pem")); }
    QString describe() { return m_process.describe(); }

    // Starts tools/demo/call-me [number] against these services; it runs until the call ends.
    std::unique_ptr<PeerProcess> startCallMe(const QString &number = QString());

    // Signs in at the stand-in with e-mail and password and GETs path (with the Basic credential and
    // the session cookie); the body, empty when the sign-in or the request fails.
    QByteArray signedInGet(const QString &email, const QString &password, const QByteArray &path);
    // The first call-history page's items of that user.
    QJsonArray historyItems(const QString &email, const QString &password);

private:
    QTemporaryDir m_dir;
    PeerProcess m_process;
    quint16 m_sipPort = 0;
    quint16 m_httpPort = 0;
};
