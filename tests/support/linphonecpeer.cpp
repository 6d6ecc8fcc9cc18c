#include "linphonecpeer.h"

#include "freeport.h"
#include "kamailioserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

LinphonecPeer::LinphonecPeer(const QString &user, const QString &password)
    : m_user(user)
    , m_password(password)
    , m_process(QStringLiteral("linphonec ") + user)
{
    m_process.setInteractive(true);
}

LinphonecPeer::~LinphonecPeer()
{
    m_process.stop();
}

bool LinphonecPeer::start(const KamailioServer &server, int timeoutMs)
{
    m_sipPort = FreePort::take();
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/.local/share/linphone"));
    // sip_tcp_port=-1: only the UDP port, so that two of them (or another phone on 5060) never meet
    // on a TCP port. default_proxy: "status register" reports the default account only.
    // reject_duplicated_calls=0: a test may call it twice in a row from the same address. reg_route:
    // every request goes through the server, as a desk phone's does (a transfer target's URI names the
    // domain only).
    QString rc = QStringLiteral(
        "[sip]\nsip_port=%1\nsip_tcp_port=-1\nbind_address=127.0.0.1\nguess_hostname=0\ndefault_proxy=0\n"
        "reject_duplicated_calls=0\n"
        "[rtp]\naudio_rtp_port=-1\nvideo_rtp_port=-1\n"
        "[proxy_0]\nreg_proxy=<sip:%2>\nreg_route=<sip:%2;lr>\nreg_identity=sip:%3@%2\nreg_expires=3600\n"
        "reg_sendregister=1\n"
        "[auth_info_0]\nusername=%3\npasswd=%4\n")
        .arg(m_sipPort).arg(server.address(), m_user, m_password);
    if (m_bindAddress != QLatin1String("127.0.0.1"))
        rc.replace(QStringLiteral("bind_address=127.0.0.1\n"),
                   m_bindAddress.isEmpty() ? QString() : QStringLiteral("bind_address=%1\n").arg(m_bindAddress));
    QFile file(m_dir.filePath(QStringLiteral("rc")));
    if (!file.open(QIODevice::WriteOnly) || file.write(rc.toUtf8()) < 0)
        return false;
    file.close();

    // HOME: its own call log and friends database, never the user's. stdbuf: its answers to a pipe
    // would sit in its stdio buffer.
    QStringList arguments{QStringLiteral("-o0"), QStringLiteral("env"), QStringLiteral("HOME=") + home,
                          QStringLiteral("linphonec"), QStringLiteral("-c"), file.fileName(),
                          QStringLiteral("-d"), QStringLiteral("0"), QStringLiteral("-S")};
    if (m_autoAnswer)
        arguments << QStringLiteral("-a");
    QElapsedTimer started;
    started.start();
    if (!m_process.start(QStringLiteral("stdbuf"), arguments, m_dir.path()))
        return false;
    // Asked every 20 ms: linphonec runs its core only while no command is waiting, so asking faster
    // starves the registration.
    static const QRegularExpression registered(QStringLiteral("registered, identity|registered=1"));
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && m_process.isRunning()) {
        m_process.write("status register\n");
        if (m_process.waitForOutput(registered, 20)) {
            m_registeredAfterMs = double(started.nsecsElapsed()) / 1e6;
            return true;
        }
    }
    return false;
}

bool LinphonecPeer::waitForOutput(const QString &regex, int timeoutMs)
{
    return m_process.waitForOutput(QRegularExpression(regex), timeoutMs);
}
