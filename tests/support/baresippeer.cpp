#include "baresippeer.h"

#include "freeport.h"
#include "kamailioserver.h"
#include "testbedpaths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>

BaresipPeer::BaresipPeer(const QString &user, const QString &password)
    : m_user(user)
    , m_password(password)
    , m_sourceFile(TestbedPaths::sound(QStringLiteral("hold.wav")))
    , m_process(QStringLiteral("baresip ") + user)
{
    keepIfRequested(m_dir);
}

BaresipPeer::~BaresipPeer()
{
    m_process.stop();
}

bool BaresipPeer::start(const KamailioServer &server, int timeoutMs)
{
    m_sipPort = FreePort::take();
    m_ctrlPort = FreePort::take();
    const quint16 rtp = FreePort::take(20);
    const QString config = QStringLiteral(
        "poll_method\tepoll\n"
        "sip_listen\t127.0.0.1:%1\n"
        "net_interface\t127.0.0.1\n"
        "audio_player\taubridge,peer\n"
        "audio_alert\taubridge,alert\n"
        "audio_source\taufile,%2\n"
        "rtp_ports\t%3-%4\n"
        "module_path\t/usr/lib/baresip/modules\n"
        "module\tg711.so\n"
        "module\taufile.so\n"
        "module\taubridge.so\n"
        "module_app\taccount.so\n"
        "module_app\tmenu.so\n"
        "module_app\tctrl_tcp.so\n"
        "ctrl_tcp_listen\t127.0.0.1:%5\n")
        .arg(m_sipPort).arg(m_sourceFile).arg(rtp).arg(rtp + 19).arg(m_ctrlPort);
    const QString account = QStringLiteral("<%1>;auth_pass=%2;answermode=%3;regint=3600\n")
        .arg(server.uri(m_user), m_password,
             m_autoAnswer ? QStringLiteral("auto") : QStringLiteral("manual"));
    for (const auto &[name, text] : {std::pair{QStringLiteral("config"), config},
                                     std::pair{QStringLiteral("accounts"), account}}) {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            return false;
    }
    if (!m_process.start(TestbedPaths::baresip(), {QStringLiteral("-f"), m_dir.path()}, m_dir.path()))
        return false;
    // "1001@127.0.0.1: {0/UDP/v4} 200 OK (...) [1 binding]"
    if (!waitForOutput(QStringLiteral("\\{0/UDP/v4\\} 200 OK"), timeoutMs)) {
        qWarning("%s", qPrintable(m_process.describe()));
        return false;
    }
    return true;
}

bool BaresipPeer::waitForOutput(const QString &regex, int timeoutMs)
{
    return m_process.waitForOutput(QRegularExpression(regex), timeoutMs);
}

QJsonObject BaresipPeer::command(const QString &name, const QString &params, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_ctrlPort);
    if (!socket.waitForConnected(timeoutMs))
        return QJsonObject();
    const QString token = QString::number(++m_token);
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("command"), name},
                                                      {QStringLiteral("params"), params},
                                                      {QStringLiteral("token"), token}})
                                .toJson(QJsonDocument::Compact);
    socket.write(QByteArray::number(json.size()) + ':' + json + ',');
    // The stream carries netstrings: events and, among them, our response.
    QByteArray buffer;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        buffer += socket.readAll();
        for (;;) {
            const int colon = buffer.indexOf(':');
            if (colon < 0)
                break;
            const int length = buffer.left(colon).toInt();
            if (buffer.size() < colon + 1 + length + 1)
                break;
            const QJsonObject object = QJsonDocument::fromJson(buffer.mid(colon + 1, length)).object();
            buffer.remove(0, colon + 1 + length + 1);
            if (object.value(QStringLiteral("response")).toBool()
                && object.value(QStringLiteral("token")).toString() == token)
                return object;
        }
    }
    return QJsonObject();
}
