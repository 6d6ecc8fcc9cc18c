#include "demoservices.h"

#include "httpsexchange.h"
#include "testbedpaths.h"

#include "serviceconfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

DemoServices::DemoServices()
    : m_process(QStringLiteral("demo services"))
{
    keepIfRequested(m_dir);
}

DemoServices::~DemoServices()
{
    stop();
}

bool DemoServices::start(int timeoutMs)
{
    const QString script = QStringLiteral(VANTUAI_SOURCE_DIR "/tools/demo/demo_services.py");
    if (!m_process.start(TestbedPaths::python(),
                         {script, QStringLiteral("--workdir"), m_dir.path(), QStringLiteral("--http-port"),
                          QStringLiteral("0"), QStringLiteral("--sip-port"), QStringLiteral("0")},
                         m_dir.path()))
        return false;
    const QRegularExpression ready(QStringLiteral("READY sip=(\\d+) http=(\\d+)"));
    if (!m_process.waitForOutput(ready, timeoutMs)) {
        qWarning("%s", qPrintable(m_process.describe()));
        return false;
    }
    const auto match = ready.match(m_process.output());
    m_sipPort = quint16(match.captured(1).toUInt());
    m_httpPort = quint16(match.captured(2).toUInt());
    return true;
}

QJsonObject DemoServices::info() const
{
    QFile file(m_dir.filePath(QStringLiteral("services.json")));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

std::unique_ptr<PeerProcess> DemoServices::startCallMe(const QString &number)
{
    auto process = std::make_unique<PeerProcess>(QStringLiteral("call-me ") + number);
    QStringList arguments{QStringLiteral(VANTUAI_SOURCE_DIR "/tools/demo/call-me"), QStringLiteral("--demo-dir"),
                          m_dir.path()};
    if (!number.isEmpty())
        arguments << number;
    if (!process->start(TestbedPaths::python(), arguments, m_dir.path()))
        return nullptr;
    return process;
}

QByteArray DemoServices::signedInGet(const QString &email, const QString &password, const QByteArray &path)
{
    const QByteArray basic(ServiceConfig::kBasicCredential);
    const QByteArray credentials
        = QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}})
              .toJson(QJsonDocument::Compact);
    const HttpsAnswer login = httpsExchange(m_httpPort, caFile(), "POST", "/api/mobile/login",
                                            {{"Authorization", basic}, {"Content-Type", "application/json"}},
                                            credentials);
    // The cookie pair as the program sends it back: "name=value;" for each Set-Cookie line.
    QByteArray cookie;
    for (const auto &[name, value] : login.headers) {
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            cookie += value.left(value.indexOf(';')) + ';';
    }
    if (login.status != 200 || cookie.isEmpty())
        return QByteArray();
    const HttpsAnswer answer = httpsExchange(m_httpPort, caFile(), "GET", path,
                                             {{"Authorization", basic}, {"Cookie", cookie}});
    return answer.status == 200 ? answer.body : QByteArray();
}

QJsonArray DemoServices::historyItems(const QString &email, const QString &password)
{
    return QJsonDocument::fromJson(signedInGet(email, password, "/api/mobile/callHistory"))
        .object()
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("items"))
        .toArray();
}
