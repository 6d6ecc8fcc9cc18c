#include "standinserver.h"

#include "httpsexchange.h"

#include "api/extraca.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

// Names compare case-insensitively, so "content-type" finds a logged "Content-Type"; true as soon
// as any line matches.
bool LoggedRequest::hasHeader(const QString &name) const
{
    for (const auto &line : headers) {
        if (line.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// When a name repeats, the value of the first matching line wins; a null QString comes back when
// none matches.
QString LoggedRequest::header(const QString &name) const
{
    for (const auto &line : headers) {
        if (line.first.compare(name, Qt::CaseInsensitive) == 0)
            return line.second;
    }
    return QString();
}

StandinServer::StandinServer() = default;

// Kept as extra command-line arguments that start() appends after its own, so a call after start()
// only affects a later start.
void StandinServer::setSipServer(const QString &host, quint16 port)
{
    m_sipArguments = {QStringLiteral("--sip-server"), host, QStringLiteral("--sip-port"), QString::number(port)};
}

StandinServer::~StandinServer()
{
    // Makes sure the python process does not outlive this object; stop() returns at once when
    // nothing is running.
    stop();
}

bool StandinServer::startTrusted(QString *error)
{
    // Short-circuits: the CA joins the default TLS configuration only after the server has started
    // and written ca.pem.
    return start(error) && ExtraCa::addToDefaultConfiguration(caFile(), error);
}

bool StandinServer::start(QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The state directory and the request log both live in m_dir, so the server cannot run without
    // it.
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary directory"));
    m_process.setWorkingDirectory(QStringLiteral(VANTUAI_SOURCE_DIR));
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 for both listeners lets the system choose free ports; the script reports the chosen
    // ones on its first line, parsed below.
    const QStringList arguments{QStringLiteral(VANTUAI_SOURCE_DIR "/tools/standin/standin.py"), QStringLiteral("--port"),
                                QStringLiteral("0"), QStringLiteral("--idp-port"), QStringLiteral("0"),
                                QStringLiteral("--state-dir"), m_dir.filePath(QStringLiteral("state")),
                                QStringLiteral("--request-log"), requestLogFile(),
                                QStringLiteral("--latency-ms"), QString::number(m_latencyMs)};
    m_process.start(QStringLiteral("python3"), arguments + m_sipArguments);
    if (!m_process.waitForStarted(10000))
        return fail(QStringLiteral("python3 did not start: ") + m_process.errorString());
    // The first start generates the CA and server certificate with openssl: allow for that.
    QDeadlineTimer deadline(60000);
    QByteArray output;
    // Waits in slices of at most one second, so a process that exits is noticed promptly. Output
    // accumulates until the first complete line arrives, and anything after that line is ignored.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
        output += m_process.readAllStandardOutput();
        const int newline = output.indexOf('\n');
        if (newline < 0)
            continue;
        const QByteArray line = output.left(newline).trimmed();
        if (!line.startsWith("READY "))
            return fail(QStringLiteral("unexpected first line: ") + QString::fromUtf8(line));
        // "READY <port> idp=<port>"
        const QList<QByteArray> words = line.split(' ');
        // For "READY 40123 idp=40124" the words are READY, 40123 and idp=40124; mid(4) drops
        // "idp=", giving ports 40123 and 40124. A missing or non-numeric word turns into 0.
        m_port = quint16(words.value(1).toUInt());
        m_idpPort = quint16(words.value(2).mid(4).toUInt());
        // fail() returns false, so the result is true only when both ports parsed as nonzero.
        return (m_port != 0 && m_idpPort != 0) || fail(QStringLiteral("no ports in ") + QString::fromUtf8(line));
    }
    // Standard error is read before stop(), so the script's own message reaches the caller.
    const QString stderrText = QString::fromUtf8(m_process.readAllStandardError());
    stop();
    return fail(QStringLiteral("stand-in not ready: ") + stderrText);
}

void StandinServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Waits five seconds for the process to end, then kills it and waits up to five seconds more.
    m_process.terminate(); // SIGTERM to this process's PID
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString StandinServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString StandinServer::ssoBase() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_idpPort);
}

QString StandinServer::requestLogFile() const
{
    return m_dir.filePath(QStringLiteral("requests.jsonl"));
}

QString StandinServer::caFile() const
{
    return m_dir.filePath(QStringLiteral("state/ca.pem"));
}

QJsonObject StandinServer::control(const QString &name, const QJsonObject &body)
{
    // "state" alone is fetched by GET with no body; every other name is a POST of the body as
    // compact JSON.
    const bool get = name == QLatin1String("state");
    const QByteArray payload = get ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpsAnswer answer = httpsExchange(m_port, caFile(), get ? "GET" : "POST", "/__control/" + name.toUtf8(),
                                             {{"Content-Type", "application/json"}}, payload);
    // A body that does not parse as a JSON object gives an empty object.
    return QJsonDocument::fromJson(answer.body).object();
}

bool StandinServer::setFault(const QString &path, const QString &kind, const QJsonObject &options)
{
    QJsonObject body = options;
    body.insert(QStringLiteral("path"), path);
    body.insert(QStringLiteral("kind"), kind);
    // The path and kind keys overwrite any same-named keys in options; the result is false unless
    // the answer holds "ok": true.
    return control(QStringLiteral("fault"), body).value(QStringLiteral("ok")).toBool();
}

int StandinServer::requestCount() const
{
    // Parses the whole log on each call, so the count covers every non-empty line written so far.
    return int(requests().size());
}

QList<LoggedRequest> StandinServer::requests(int from) const
{
    QList<LoggedRequest> result;
    QFile file(requestLogFile());
    if (!file.open(QIODevice::ReadOnly))
        return result;
    int index = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Blank lines are skipped without being counted, because the post-increment runs only for
        // non-empty lines; from=2 drops the first two logged requests.
        if (line.isEmpty() || index++ < from)
            continue;
        // A line that does not parse gives an empty object, so its request is kept with seq 0 and
        // empty fields rather than dropped.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        LoggedRequest request;
        request.seq = object.value(QStringLiteral("seq")).toInt();
        request.method = object.value(QStringLiteral("method")).toString();
        request.path = object.value(QStringLiteral("path")).toString();
        request.body = object.value(QStringLiteral("body")).toString();
        const QJsonArray headers = object.value(QStringLiteral("headers")).toArray();
        for (const QJsonValue &header : headers) {
            const QJsonArray pair = header.toArray();
            // Each header is a two-element JSON array [name, value]; a shorter array yields empty
            // strings.
            request.headers.append({pair.at(0).toString(), pair.at(1).toString()});
        }
        result.append(request);
    }
    return result;
}
