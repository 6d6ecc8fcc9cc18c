#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One request as the stand-in logged it: method, target (with query), header lines as received.
struct LoggedRequest {
    int seq = 0;
    QString method;
    QString path;
    QList<QPair<QString, QString>> headers;
    QString body;

    bool hasHeader(const QString &name) const; // case-insensitive
    QString header(const QString &name) const; // first line of that name, "" when absent
};

// The local stand-in account server (tools/standin/standin.py) on a free 127.0.0.1 port, its
// identity providers (plain HTTP) on another, with its own state directory (test CA, certificates) and request log in a temporary directory. Started by
// a test's initTestCase, stopped by PID (SIGTERM, then SIGKILL) in the destructor.
//
// Control calls are blocking HTTPS exchanges on their own socket, so they never run the test's
// event loop (no reply or timer of the code under test fires inside them).
class StandinServer {
public:
    StandinServer();
    ~StandinServer();
    StandinServer(const StandinServer &) = delete;
    StandinServer &operator=(const StandinServer &) = delete;

    // The SIP server and port handed out at login (default 127.0.0.1:5060); before start().
    void setSipServer(const QString &host, quint16 port);

    // The delay the server adds to every answer (--latency-ms), as over a network; before start().
    void setLatencyMs(int ms) { m_latencyMs = ms; }

    // Starts the server and waits for its "READY <port>" line. False with the reason otherwise.
    bool start(QString *error = nullptr);
    // start(), then the stand-in's test CA joins this process's default TLS roots, as the program
    // does with ca.pem, so that the client's requests trust the stand-in.
    bool startTrusted(QString *error = nullptr);
    void stop();

    quint16 port() const { return m_port; }
    QString address() const; // "127.0.0.1:<port>", the ai_server_addr of the client
    QString caFile() const;  // the stand-in's test CA (PEM)
    quint16 idpPort() const { return m_idpPort; }
    // "http://127.0.0.1:<idp port>": the value of VANTUAI_SSO_BASE that points the program's
    // identity-provider endpoints at the stand-in.
    QString ssoBase() const;

    // POST /__control/<name> with body (GET for "state"); the answer's JSON object, empty on failure.
    QJsonObject control(const QString &name, const QJsonObject &body = QJsonObject());
    // Shorthands for the fault switch.
    bool setFault(const QString &path, const QString &kind, const QJsonObject &options = QJsonObject());

    // The server's process (for figures read from /proc) and its request log file.
    qint64 processId() const { return m_process.processId(); }
    QString requestLogFile() const;

    int requestCount() const;
    QList<LoggedRequest> requests(int from = 0) const; // every logged request, from the from-th on

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_idpPort = 0;
    QStringList m_sipArguments;
    int m_latencyMs = 0;
};
