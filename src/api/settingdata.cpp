#include "api/settingdata.h"
#include "api/directorypages.h"

#include "serviceconfig.h"
#include "storage/settingkeys.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
// Set on a reply that was aborted for its size.
constexpr char kOversizeProperty[] = "vantuaiAnswerTooLarge";
} // namespace

SettingData::SettingData(const QString &databaseFile, MainViewHost *host, QObject *parent)
    : SettingsStore(databaseFile, parent), m_network(new QNetworkAccessManager(this)), m_host(host),
      m_signinTimer(new QTimer(this))
{
    m_signinTimer->setSingleShot(true);
    connect(m_signinTimer, &QTimer::timeout, this, &SettingData::onSigninTimeout);
}

// Replies still in flight are children of the access manager. Their handlers are cut off before the
// manager aborts them, so no handler runs on a half-destroyed object.
SettingData::~SettingData()
{
    const auto replies = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        reply->disconnect(this);
    delete m_network;
}

QString SettingData::serviceUrl(const QString &path) const
{
    return QStringLiteral("https://%1/api/mobile/").arg(accountValue(SettingKeys::serverAddr)) + path;
}

void SettingData::httpServiceAPI(const QString &url, const QString &origin, const QString &body,
                                 const QString &method, const QString &cookie, ReplyCallback callback)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", QByteArray(ServiceConfig::kBasicCredential));
    request.setRawHeader("Origin", origin.toUtf8());
    request.setRawHeader("User-Agent", QByteArrayLiteral("deviceInfo:desktop-windows ver:1.1.8"));
    request.setTransferTimeout(m_timing.requestTimeoutMs);
    if (!cookie.isEmpty())
        request.setRawHeader("Cookie", cookie.toUtf8());
    // The login cookie is kept in the settings and sent only as given above: the access manager's own
    // cookie jar must neither add cookies nor learn them from Set-Cookie.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    const QByteArray bytes = body.toUtf8();
    request.setRawHeader("Content-Length", QByteArray::number(bytes.size()));

    QNetworkReply *reply = nullptr;
    if (method == QLatin1String("POST"))
        reply = m_network->post(request, bytes);
    else if (method == QLatin1String("GET"))
        reply = m_network->get(request);
    else if (method == QLatin1String("PUT"))
        reply = m_network->put(request, bytes);
    else if (method == QLatin1String("DELETE"))
        reply = m_network->deleteResource(request);
    else
        reply = m_network->sendCustomRequest(request, QByteArrayLiteral("PATCH"), bytes);

    // Cut off an answer that announces or delivers more than the limit; the abort finishes the reply
    // with OperationCanceledError and replyError() tells why.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxAnswerBytes || total > kMaxAnswerBytes) {
            reply->setProperty(kOversizeProperty, true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, callback = std::move(callback)]() {
        callback(reply);
        reply->deleteLater();
    });
}

QByteArray SettingData::replyBody(QNetworkReply *reply)
{
    // A reply aborted by the transfer timeout or for its size is closed and has no body to read.
    if (reply->property(kOversizeProperty).toBool())
        return QByteArray();
    return reply->isReadable() ? reply->readAll() : QByteArray();
}

QString SettingData::replyError(QNetworkReply *reply)
{
    if (reply->property(kOversizeProperty).toBool())
        return QStringLiteral("answer larger than %1 bytes").arg(kMaxAnswerBytes);
    return reply->errorString();
}

bool SettingData::replyFailed(QNetworkReply *reply)
{
    return reply->error() != QNetworkReply::NoError || reply->property(kOversizeProperty).toBool();
}

bool SettingData::isAccountServerUrl(const QString &url) const
{
    const QUrl server(QStringLiteral("https://") + accountValue(SettingKeys::serverAddr));
    const QUrl target(url, QUrl::StrictMode);
    return target.isValid() && target.scheme() == QLatin1String("https") && target.userInfo().isEmpty() &&
           target.host().compare(server.host(), Qt::CaseInsensitive) == 0 && target.port(443) == server.port(443);
}

QJsonObject SettingData::parseJsonObject(QNetworkReply *reply)
{
    return parseJsonObject(replyBody(reply));
}
