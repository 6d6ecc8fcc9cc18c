#include "peerprocess.h"

#include <QDeadlineTimer>
#include <QFile>

PeerProcess::PeerProcess(const QString &name)
    : m_name(name)
{
}

PeerProcess::~PeerProcess()
{
    stop();
}

bool PeerProcess::start(const QString &program, const QStringList &arguments, const QString &workDir,
                        const QString &outputFile)
{
    m_commandLine = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    m_outputFile = outputFile;
    m_output.clear();
    m_process.setWorkingDirectory(workDir);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    if (!m_interactive)
        m_process.setStandardInputFile(QProcess::nullDevice());
    if (!outputFile.isEmpty())
        m_process.setStandardOutputFile(outputFile);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(5000)) {
        qWarning("[%s] cannot start %s: %s", qPrintable(m_name), qPrintable(m_commandLine),
                 qPrintable(m_process.errorString()));
        return false;
    }
    return true;
}

bool PeerProcess::write(const QByteArray &data)
{
    if (!m_interactive || m_process.state() != QProcess::Running)
        return false;
    if (m_process.write(data) != data.size())
        return false;
    return m_process.waitForBytesWritten(3000);
}

void PeerProcess::collect()
{
    if (m_outputFile.isEmpty())
        m_output += m_process.readAll();
}

bool PeerProcess::waitForOutput(const QRegularExpression &pattern, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (pattern.match(output()).hasMatch())
            return true;
        if (deadline.hasExpired())
            return false;
        if (m_process.state() == QProcess::NotRunning)
            return pattern.match(output()).hasMatch();
        if (m_outputFile.isEmpty())
            m_process.waitForReadyRead(int(qMin<qint64>(50, qMax<qint64>(1, deadline.remainingTime()))));
        else
            m_process.waitForFinished(50);
    }
}

QString PeerProcess::output()
{
    if (m_outputFile.isEmpty()) {
        collect();
        return QString::fromUtf8(m_output);
    }
    QFile file(m_outputFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool PeerProcess::waitForFinished(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    QDeadlineTimer deadline(timeoutMs);
    while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // Drain the pipe while waiting, or a chatty peer blocks on a full pipe.
        m_process.waitForFinished(int(qMin<qint64>(100, qMax<qint64>(1, deadline.remainingTime()))));
        collect();
    }
    return m_process.state() == QProcess::NotRunning;
}

bool PeerProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

int PeerProcess::exitCode() const
{
    if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

qint64 PeerProcess::pid() const
{
    return m_process.processId();
}

void PeerProcess::stop(int graceMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate(); // SIGTERM to this PID only
    if (!waitForFinished(graceMs)) {
        qWarning("[%s] did not stop after SIGTERM, killing pid %lld", qPrintable(m_name), m_process.processId());
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    collect();
}

QString PeerProcess::describe()
{
    const QString text = output();
    return QStringLiteral("[%1] %2\n--- output tail ---\n%3").arg(m_name, m_commandLine, text.right(3000));
}
