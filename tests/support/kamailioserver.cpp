#include "kamailioserver.h"

#include "freeport.h"
#include "testbedpaths.h"

KamailioServer::KamailioServer()
    : m_process(QStringLiteral("kamailio"))
{
    keepIfRequested(m_dir);
}

KamailioServer::~KamailioServer()
{
    stop();
}

void KamailioServer::addUser(const QString &user, const QString &password)
{
    m_users.append({user, password});
}

void KamailioServer::setHost(const QString &host, std::function<void()> childSetup)
{
    m_host = host;
    if (childSetup)
        m_process.setChildSetup(std::move(childSetup));
}

void KamailioServer::addRoute(const QString &user, const QString &uri)
{
    m_routes.append({user, uri});
}

bool KamailioServer::start(int timeoutMs)
{
    // A port found free can be taken by someone else before kamailio binds
    // it; try a few.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = FreePort::take();
        QStringList args{TestbedPaths::sipTool(QStringLiteral("kamailio_run.py")),
                         QStringLiteral("--port"), QString::number(m_port),
                         QStringLiteral("--listen"), m_host,
                         QStringLiteral("--workdir"), m_dir.path()};
        for (const auto &u : m_users)
            args << QStringLiteral("--user") << u.first + QLatin1Char(':') + u.second;
        for (const auto &r : m_routes)
            args << QStringLiteral("--route") << r.first + QLatin1Char('=') + r.second;
        if (m_authInvite)
            args << QStringLiteral("--auth-invite");
        if (m_debug)
            args << QStringLiteral("--debug");
        if (!m_process.start(TestbedPaths::python(), args, m_dir.path()))
            return false;
        const QRegularExpression outcome(QStringLiteral("^(READY|FAILED)\\b.*$"),
                                         QRegularExpression::MultilineOption);
        if (m_process.waitForOutput(outcome, timeoutMs)
            && m_process.output().contains(QStringLiteral("READY %1").arg(m_port)))
            return true;
        qWarning("%s", qPrintable(m_process.describe()));
        m_process.stop();
    }
    return false;
}

void KamailioServer::stop()
{
    m_process.stop();
}

QString KamailioServer::address() const
{
    return QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}

QString KamailioServer::uri(const QString &user) const
{
    return QStringLiteral("sip:%1@%2").arg(user, address());
}
