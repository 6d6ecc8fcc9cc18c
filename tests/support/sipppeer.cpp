#include "sipppeer.h"

#include "freeport.h"
#include "kamailioserver.h"
#include "testbedpaths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QThread>
#include <QUdpSocket>

namespace {
// True once something is bound to the UDP port on 127.0.0.1.
bool udpPortTaken(quint16 port)
{
    QUdpSocket probe;
    return !probe.bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress);
}
} // namespace

SippPeer::SippPeer(const QString &scenarioFile)
    : m_scenario(TestbedPaths::scenario(scenarioFile))
    , m_process(QStringLiteral("sipp ") + scenarioFile)
{
    keepIfRequested(m_dir);
}

SippPeer::~SippPeer()
{
    m_process.stop();
}

void SippPeer::setAuth(const QString &user, const QString &password)
{
    m_authUser = user;
    m_authPassword = password;
}

void SippPeer::setKey(const QString &name, const QString &value)
{
    m_keys.insert(name, value);
}

void SippPeer::setVar(const QString &name, const QString &value)
{
    m_vars.insert(name, value);
}

QMap<QString, QPair<QString, QString>> SippPeer::scenarioParameters(const QString &scenarioPath)
{
    QMap<QString, QPair<QString, QString>> params;
    QFile file(scenarioPath);
    if (!file.open(QIODevice::ReadOnly))
        return params;
    const QString text = QString::fromUtf8(file.readAll());
    // Only the header comment documents parameters.
    const QString header = text.section(QStringLiteral("<scenario"), 0, 0);
    // "key NAME VALUE", or "key NAME" for an empty default; one line each.
    static const QRegularExpression line(
        QStringLiteral("^[ \\t]*(key|set)[ \\t]+(\\w+)(?:[ \\t]+(.*?))?[ \\t]*$"),
        QRegularExpression::MultilineOption);
    auto it = line.globalMatch(header);
    while (it.hasNext()) {
        const auto m = it.next();
        params.insert(m.captured(2), {m.captured(1), m.captured(3)});
    }
    return params;
}

bool SippPeer::start()
{
    if (!QFileInfo::exists(m_scenario)) {
        qWarning("no such scenario: %s", qPrintable(m_scenario));
        return false;
    }
    // A port handed out is free when checked but not held until sipp binds it, and another process's
    // ephemeral socket can take it in between: sipp then ends with "Address already in use" (errno
    // 98). The peer starts again on other ports.
    for (int attempt = 1;; ++attempt) {
        QFile::remove(errorFile());
        if (startOnce())
            return true;
        if (attempt == 3 || !lostItsPort())
            return false;
        m_process.stop();
    }
}

bool SippPeer::lostItsPort() const
{
    QFile file(errorFile());
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("errno = 98");
}

void SippPeer::setHost(const QString &host, std::function<void()> childSetup)
{
    m_host = host;
    if (childSetup)
        m_process.setChildSetup(std::move(childSetup));
}

bool SippPeer::startOnce()
{
    m_port = FreePort::take();
    m_mediaPort = FreePort::take(4); // RTP, RTCP and sipp's second echo pair
    QStringList args{QStringLiteral("-sf"), m_scenario,
                     QStringLiteral("-i"), m_host,
                     QStringLiteral("-p"), QString::number(m_port),
                     QStringLiteral("-mi"), m_host,
                     QStringLiteral("-mp"), QString::number(m_mediaPort),
                     QStringLiteral("-rtp_echo"),
                     QStringLiteral("-m"), QString::number(m_calls),
                     QStringLiteral("-nostdin"),
                     // In-dialog INFO, NOTIFY, OPTIONS and UPDATE that arrive while the scenario is
                     // between its receive points (key tones come back to back) get a 200 OK instead
                     // of aborting the call; they are still traced.
                     QStringLiteral("-aa"),
                     QStringLiteral("-s"), m_service,
                     QStringLiteral("-trace_msg"), QStringLiteral("-message_file"), messageFile(),
                     QStringLiteral("-trace_err"), QStringLiteral("-error_file"), errorFile(),
                     QStringLiteral("-trace_logs"), QStringLiteral("-log_file"), logFile(),
                     QStringLiteral("-timeout"), QString::number(m_timeoutSeconds),
                     QStringLiteral("-timeout_error")};
    if (m_limit > 0)
        args << QStringLiteral("-l") << QString::number(m_limit);
    if (m_rate > 0)
        args << QStringLiteral("-r") << QString::number(m_rate);
    if (!m_authUser.isEmpty())
        args << QStringLiteral("-au") << m_authUser << QStringLiteral("-ap") << m_authPassword;
    const auto defaults = scenarioParameters(m_scenario);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        const bool isKey = it.value().first == QLatin1String("key");
        const auto &overrides = isKey ? m_keys : m_vars;
        args << (isKey ? QStringLiteral("-key") : QStringLiteral("-set")) << it.key()
             << overrides.value(it.key(), it.value().second);
    }
    // Parameters a scenario does not document are passed as given.
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
        if (!defaults.contains(it.key()))
            args << QStringLiteral("-key") << it.key() << it.value();
    for (auto it = m_vars.cbegin(); it != m_vars.cend(); ++it)
        if (!defaults.contains(it.key()))
            args << QStringLiteral("-set") << it.key() << it.value();
    if (m_remotePort)
        args << QStringLiteral("%1:%2").arg(m_host).arg(m_remotePort);

    // sipp redraws its statistics screen on stdout; keep it out of memory.
    if (!m_process.start(TestbedPaths::sipp(), args, m_dir.path(), m_dir.filePath(QStringLiteral("screen.txt"))))
        return false;
    if (m_remotePort)
        return true;
    // A UAS is ready once its SIP socket is bound.
    QDeadlineTimer deadline(5000);
    while (!udpPortTaken(m_port)) {
        if (!m_process.isRunning() || deadline.hasExpired()) {
            qWarning("%s", qPrintable(describe()));
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

bool SippPeer::waitForFinished(int timeoutMs)
{
    return m_process.waitForFinished(timeoutMs);
}

QString SippPeer::uri() const
{
    return QStringLiteral("sip:%1@%2:%3").arg(m_service, m_host).arg(m_port);
}

bool SippPeer::registerAt(const KamailioServer &server, const QString &password, int expires)
{
    SippPeer reg(QStringLiteral("uac_register.xml"));
    reg.setService(m_service);
    reg.setAuth(m_service, password);
    reg.setKey(QStringLiteral("contact_port"), QString::number(m_port));
    reg.setKey(QStringLiteral("expires"), QString::number(expires));
    reg.setRemote(server.port());
    reg.setTimeoutSeconds(10);
    if (!reg.start() || !reg.waitForFinished(15000) || reg.exitCode() != 0) {
        qWarning("%s", qPrintable(reg.describe()));
        return false;
    }
    return true;
}

QString SippPeer::messageFile() const
{
    return m_dir.filePath(QStringLiteral("messages.log"));
}

QString SippPeer::errorFile() const
{
    return m_dir.filePath(QStringLiteral("errors.log"));
}

QString SippPeer::logFile() const
{
    return m_dir.filePath(QStringLiteral("actions.log"));
}

QString SippPeer::describe()
{
    QString errors;
    QFile file(errorFile());
    if (file.open(QIODevice::ReadOnly))
        errors = QString::fromUtf8(file.readAll()).right(2000);
    return m_process.describe() + QStringLiteral("\n--- errors ---\n") + errors;
}
