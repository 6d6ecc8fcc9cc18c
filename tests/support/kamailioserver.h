#pragma once

#include "peerprocess.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// kamailio on 127.0.0.1 (or another address of a test's own network) as
// registrar and proxy with digest authentication, started through
// tools/sip/kamailio_run.py on a free port. Registrations are
// kept in memory; accounts and static routes are given before start().
// Stopped by PID in stop() and in the destructor. Test thread only.
class KamailioServer
{
public:
    KamailioServer();
    ~KamailioServer();

    void addUser(const QString &user, const QString &password);
    // A fixed contact for a user that does not register (e.g. a sipp UAS):
    // INVITEs to sip:user@<server> go to uri when no registration exists.
    void addRoute(const QString &user, const QString &uri);
    // Challenge INVITEs whose From user is one of the accounts (407).
    void setAuthInvite(bool on) { m_authInvite = on; }
    // Log every request and reply (kamailio's output, see log()).
    void setDebug(bool on) { m_debug = on; }
    // Listen on this IPv4 address instead of 127.0.0.1, and run the server through `childSetup`
    // (e.g. inside the test's namespace that owns the address). Before start().
    void setHost(const QString &host, std::function<void()> childSetup = {});

    // Picks a free port, starts kamailio and waits for "READY <port>".
    bool start(int timeoutMs = 15000);
    void stop();
    bool isRunning() const { return m_process.isRunning(); }

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    // "<host>:<port>": the SIP domain and the proxy address of the accounts.
    QString address() const;
    // "sip:<user>@<host>:<port>"
    QString uri(const QString &user) const;
    QString workDir() const { return m_dir.path(); }
    QString log() { return m_process.output(); }
    QString describe() { return m_process.describe(); }

private:
    QTemporaryDir m_dir;
    PeerProcess m_process;
    QList<QPair<QString, QString>> m_users;
    QList<QPair<QString, QString>> m_routes;
    bool m_authInvite = false;
    bool m_debug = false;
    quint16 m_port = 0;
    QString m_host = QStringLiteral("127.0.0.1");
};
