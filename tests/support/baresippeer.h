#pragma once

#include "peerprocess.h"

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

class KamailioServer;

// baresip as an independent softphone (a SIP stack other than the client's):
// one account registered at the test bed's kamailio, answering calls by
// itself (answermode=auto, or manual), sending a sound file as its
// microphone (aufile) and discarding what it hears (aubridge). Listens on a
// free 127.0.0.1 port; remote-controlled through ctrl_tcp (command()).
// Stopped by PID in stop() and in the destructor. Test thread only.
class BaresipPeer
{
public:
    BaresipPeer(const QString &user, const QString &password);
    ~BaresipPeer();

    void setAutoAnswer(bool on) { m_autoAnswer = on; }
    // 8 kHz mono 16-bit WAV sent as microphone; default share/sounds/hold.wav.
    void setSourceFile(const QString &path) { m_sourceFile = path; }

    // Writes the config, starts baresip and waits for its registration (200).
    bool start(const KamailioServer &server, int timeoutMs = 15000);
    void stop() { m_process.stop(); }
    bool isRunning() const { return m_process.isRunning(); }

    // Waits for a line of baresip's output (e.g. "Call established").
    bool waitForOutput(const QString &regex, int timeoutMs);
    bool waitForCallEstablished(int timeoutMs) { return waitForOutput(QStringLiteral("Call established"), timeoutMs); }
    bool waitForCallClosed(int timeoutMs) { return waitForOutput(QStringLiteral("terminated \\(duration|session closed"), timeoutMs); }
    QString output() { return m_process.output(); }

    // Runs a baresip command through ctrl_tcp, e.g. command("dial", "sip:1001@...")
    // or command("hangup"); returns the response object ("ok", "data"), or an
    // empty object when baresip did not answer.
    QJsonObject command(const QString &name, const QString &params = QString(), int timeoutMs = 5000);

    QString user() const { return m_user; }
    quint16 sipPort() const { return m_sipPort; }
    QString describe() { return m_process.describe(); }

private:
    QString m_user;
    QString m_password;
    bool m_autoAnswer = true;
    QString m_sourceFile;
    QTemporaryDir m_dir;
    PeerProcess m_process;
    quint16 m_sipPort = 0;
    quint16 m_ctrlPort = 0;
    int m_token = 0;
};
