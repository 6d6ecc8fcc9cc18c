#pragma once

#include "peerprocess.h"
#include "sipmessagetrace.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class KamailioServer;

// One sipp process running a scenario of tools/sip/scenarios on a free
// 127.0.0.1 port, with RTP echo on a free media port. The scenario's
// documented parameters ("key NAME VALUE" / "set NAME VALUE" lines in its
// header comment) are passed as defaults; setKey()/setVar() override them.
// Every message sipp sends or receives is written to messageFile(); trace()
// parses it. Stopped by PID in stop() and in the destructor. Test thread only.
//
// UAS: start() without setRemote() and wait until it is bound.
// UAC: setRemote(port) (the proxy or the client) and setService(user) for the
//      Request-URI user, then start().
class SippPeer
{
public:
    explicit SippPeer(const QString &scenarioFile);
    ~SippPeer();

    void setService(const QString &user) { m_service = user; }       // -s
    void setAuth(const QString &user, const QString &password);       // -au / -ap
    void setKey(const QString &name, const QString &value);           // -key
    void setVar(const QString &name, const QString &value);           // -set
    void setRemote(quint16 port) { m_remotePort = port; }             // <host>:port
    // A UAC on another IPv4 address of a test's own network than 127.0.0.1 (local and remote host
    // alike), run through `childSetup` (e.g. entering the namespace that owns it). Before start().
    void setHost(const QString &host, std::function<void()> childSetup = {});
    void setCalls(int calls) { m_calls = calls; }                     // -m, default 1
    // At most `limit` calls at a time (-l), started at `perSecond` calls a second (-r); sipp's own
    // defaults (no limit, 10 a second) when not set.
    void setPace(int limit, int perSecond) { m_limit = limit; m_rate = perSecond; }
    void setTimeoutSeconds(int seconds) { m_timeoutSeconds = seconds; } // default 30

    bool start();
    bool waitForFinished(int timeoutMs = 30000);
    // sipp's exit code: 0 all calls succeeded, 1 some failed, 97/99/255 errors;
    // -1 while running or after a kill.
    int exitCode() const { return m_process.exitCode(); }
    bool isRunning() const { return m_process.isRunning(); }
    void stop() { m_process.stop(); }

    quint16 port() const { return m_port; }
    quint16 mediaPort() const { return m_mediaPort; }
    // "sip:<service>@127.0.0.1:<port>": where this peer can be reached directly.
    QString uri() const;
    QString service() const { return m_service; }

    // Registers uri() at the server as user service() (uac_register.xml run
    // to the end). Needs this peer's port, so call after start().
    bool registerAt(const KamailioServer &server, const QString &password, int expires = 3600);

    QString messageFile() const;
    QString errorFile() const;
    QString logFile() const;      // <log> actions of the scenario
    SipMessageTrace trace() const { return SipMessageTrace::fromFile(messageFile()); }
    // Command line, screen output and error log: for failure messages.
    QString describe();

    // The documented parameters of a scenario: name -> ("key"|"set", value).
    static QMap<QString, QPair<QString, QString>> scenarioParameters(const QString &scenarioPath);

private:
    bool startOnce();
    // Whether the last start ended because sipp could not bind its ports.
    bool lostItsPort() const;
    QString m_scenario;
    QTemporaryDir m_dir;
    PeerProcess m_process;
    QString m_service = QStringLiteral("service");
    QString m_authUser;
    QString m_authPassword;
    QMap<QString, QString> m_keys;
    QMap<QString, QString> m_vars;
    quint16 m_remotePort = 0;
    int m_calls = 1;
    int m_limit = 0;
    int m_rate = 0;
    int m_timeoutSeconds = 30;
    quint16 m_port = 0;
    quint16 m_mediaPort = 0;
    QString m_host = QStringLiteral("127.0.0.1");
};
