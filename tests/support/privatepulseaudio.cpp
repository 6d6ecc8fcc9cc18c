#include "privatepulseaudio.h"

#include <QFile>
#include <QThread>

PrivatePulseAudio::PrivatePulseAudio()
{
    m_socket = m_dir.filePath(QStringLiteral("native"));
}

PrivatePulseAudio::~PrivatePulseAudio()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished(3000);
        }
    }
}

bool PrivatePulseAudio::start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.remove(QStringLiteral("DISPLAY"));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.setStandardOutputFile(m_dir.filePath(QStringLiteral("pulseaudio.log")));
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--disallow-exit"),
                    QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + m_socket});
    if (!m_server.waitForStarted(5000)) {
        m_error = QStringLiteral("pulseaudio did not start: ") + m_server.errorString();
        return false;
    }
    qputenv("PULSE_SERVER", ("unix:" + m_socket).toLocal8Bit());
    for (int i = 0; i < 100; ++i) {
        if (QFile::exists(m_socket) && pactl({QStringLiteral("info")}))
            return true;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("pulseaudio did not answer on ") + m_socket;
    return false;
}

bool PrivatePulseAudio::pactl(const QStringList &args, QString *out)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_socket);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(5000) || p.exitCode() != 0) {
        m_error = QStringLiteral("pactl %1 failed: %2").arg(args.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    if (out)
        *out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return true;
}

bool PrivatePulseAudio::addSink(const QString &name, const QString &description)
{
    QString index;
    const QString props = QStringLiteral("sink_properties=device.description=\"%1\"").arg(description);
    if (!pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name, props},
               &index))
        return false;
    m_modules.insert(name, index);
    return true;
}

bool PrivatePulseAudio::addSource(const QString &name, const QString &description)
{
    QString index;
    // module-null-source takes no source_properties; its own "description" argument names it.
    const QString props = QStringLiteral("description=") + description;
    if (!pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"), QStringLiteral("source_name=") + name,
                props},
               &index))
        return false;
    m_modules.insert(name, index);
    return true;
}

bool PrivatePulseAudio::remove(const QString &name)
{
    if (!m_modules.contains(name))
        return false;
    return pactl({QStringLiteral("unload-module"), m_modules.take(name)});
}

bool PrivatePulseAudio::setDefaultSink(const QString &name)
{
    return pactl({QStringLiteral("set-default-sink"), name});
}

bool PrivatePulseAudio::setDefaultSource(const QString &name)
{
    return pactl({QStringLiteral("set-default-source"), name});
}

int PrivatePulseAudio::streamsOn(const QString &sinkName)
{
    QString sinks;
    QString inputs;
    if (!pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}, &sinks)
        || !pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}, &inputs))
        return -1;
    // Both lists are tab-separated, index first; a sink input names its sink's index second.
    QString sinkIndex;
    for (const QString &line : sinks.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 1 && fields.at(1) == sinkName)
            sinkIndex = fields.at(0);
    }
    if (sinkIndex.isEmpty())
        return -1;
    int streams = 0;
    for (const QString &line : inputs.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 1 && fields.at(1) == sinkIndex)
            ++streams;
    }
    return streams;
}
