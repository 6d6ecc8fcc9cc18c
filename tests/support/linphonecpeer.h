#pragma once

#include "peerprocess.h"

#include <QString>
#include <QTemporaryDir>

class KamailioServer;

// linphonec (the console phone of the same SIP stack, Debian package linphone-cli) as an independent
// far end that follows transfers as a desk phone does: a REFER makes it call the Refer-To target,
// with the Replaces that the target carries, and an INVITE with Replaces takes over the replaced
// call. One account registered at the test bed's kamailio, its UDP port on 127.0.0.1, no sound card
// and no media ports of its own choosing; driven by console commands on its standard input
// ("call sip:…", "answer", "calls", "terminate"). Stopped by PID in stop() and in the destructor.
// Test thread only.
class LinphonecPeer
{
public:
    LinphonecPeer(const QString &user, const QString &password);
    ~LinphonecPeer();

    // Answers incoming calls by itself (linphonec -a).
    void setAutoAnswer(bool on) { m_autoAnswer = on; }
    // The address its SIP socket binds (default 127.0.0.1); empty: every address of its network (a
    // test's own namespace). Before start().
    void setBindAddress(const QString &address) { m_bindAddress = address; }

    // Writes the configuration, starts linphonec and waits for its registration.
    bool start(const KamailioServer &server, int timeoutMs = 15000);
    void stop() { m_process.stop(); }
    bool isRunning() const { return m_process.isRunning(); }

    // One console command, e.g. command("call sip:1001@127.0.0.1:5070").
    bool command(const QString &line) { return m_process.write(line.toUtf8() + '\n'); }
    // Waits for a console line, e.g. "Call \\d+ with sip:1001@\\S+ connected".
    bool waitForOutput(const QString &regex, int timeoutMs);
    QString output() { return m_process.output(); }
    QString describe() { return m_process.describe(); }

    QString user() const { return m_user; }
    quint16 sipPort() const { return m_sipPort; }
    qint64 pid() const { return m_process.pid(); }
    // Process start -> registered, as its own "status register" command first reports it.
    double registeredAfterMs() const { return m_registeredAfterMs; }

private:
    QString m_user;
    QString m_password;
    bool m_autoAnswer = false;
    QString m_bindAddress = QStringLiteral("127.0.0.1");
    QTemporaryDir m_dir;
    PeerProcess m_process;
    quint16 m_sipPort = 0;
    double m_registeredAfterMs = 0;
};
