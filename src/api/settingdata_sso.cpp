// SettingData: what the three single sign-on flows share: the one flow object and its local
// listener, the provider requests of the client itself, the account server's ssoLogin and the report
// of a failed step. GUI thread.
#include "api/mainviewhost.h"
#include "api/servicelog.h"
#include "api/settingdata.h"
#include "api/ssoproviders.h"

#include "base/logger.h"
#include "storage/settingkeys.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QOAuthOobReplyHandler>
#include <QTimer>

bool SettingData::signedIn() const
{
    return accountValue(SettingKeys::accountLogin) == QLatin1String("true");
}

QOAuth2AuthorizationCodeFlow *SettingData::detachOAuthFlow()
{
    m_signinTimer->stop();
    m_signinProvider.clear();
    QOAuth2AuthorizationCodeFlow *flow = oauthFlow;
    oauthFlow = nullptr;
    if (!flow)
        return nullptr;
    // Everything connected to the flow goes first, so that nothing it still had in flight (a token or
    // profile request, the listener's last callback) reaches this object again.
    flow->disconnect();
    if (QNetworkAccessManager *network = flow->networkAccessManager()) {
        network->disconnect();
        const auto replies = network->findChildren<QNetworkReply *>();
        for (QNetworkReply *reply : replies) {
            reply->disconnect();
            reply->abort(); // a finished reply (the one whose handler ends the flow) stays as it is
        }
    }
    if (QAbstractOAuthReplyHandler *handler = flow->replyHandler()) {
        handler->disconnect();
        // The port is free from here on, whenever the objects themselves go.
        if (auto *listener = qobject_cast<QOAuthHttpServerReplyHandler *>(handler))
            listener->close();
    }
    return flow;
}

void SettingData::releaseOAuthFlow()
{
    if (!oauthFlow)
        return;
    writeLog(ServiceLog::ssoFlowReplaced(), 1);
    delete detachOAuthFlow(); // its listener and network access go with it
}

void SettingData::endOAuthFlow()
{
    if (QOAuth2AuthorizationCodeFlow *flow = detachOAuthFlow())
        flow->deleteLater();
}

void SettingData::cancelSignin()
{
    if (!oauthFlow)
        return;
    writeLog(ServiceLog::ssoCancelled(), 1);
    delete detachOAuthFlow();
}

void SettingData::onSigninTimeout()
{
    if (!oauthFlow || m_signinProvider.isEmpty())
        return;
    const QString provider = m_signinProvider;
    writeLog(ServiceLog::ssoTimedOut(provider), 1);
    handle_registerSSOAccount_Failed(SsoTexts::signinTimedOut(), provider, false);
}

QOAuth2AuthorizationCodeFlow *SettingData::startOAuthFlow(const SsoProvider &provider, const QString &secret)
{
    releaseOAuthFlow();
    oauthFlow = new QOAuth2AuthorizationCodeFlow(this);
    oauthFlow->setScope(provider.scope);
    oauthFlow->setAuthorizationUrl(provider.authorizationUrl);
    oauthFlow->setAccessTokenUrl(provider.tokenUrl);
    oauthFlow->setClientIdentifier(provider.clientId);
    oauthFlow->setClientIdentifierSharedKey(secret);
    // The flow's own requests and the client's go through one access manager that the flow owns.
    // Every request to the provider ends within the request timeout: a silent provider is a failed
    // step, never a sign-in that waits for ever.
    auto *network = new QNetworkAccessManager(oauthFlow);
    network->setTransferTimeout(m_timing.requestTimeoutMs);
    oauthFlow->setNetworkAccessManager(network);
    return oauthFlow;
}

// The Google and Microsoft redirect comes to the local port; only this machine may reach it. Only an
// interactive sign-in listens, and only until the browser has come back or the sign-in timer runs out.
bool SettingData::listenForRedirect(const QString &provider)
{
    auto *handler = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, kRedirectPort, oauthFlow);
    handler->setCallbackText(QStringLiteral("サインインを受け付けました。このページを閉じて、ヴァントゥAI に戻ってください。"));
    oauthFlow->setReplyHandler(handler);
    if (!handler->isListening()) {
        // Another program holds the port: the browser's redirect would never come back to us.
        handle_registerSSOAccount_Failed(SsoTexts::portInUse(kRedirectPort), provider, signedIn());
        return false;
    }
    // The browser came back: the handler answers it after this signal, then the port is not needed any
    // more. Closed from the event loop, once the answer is written.
    connect(handler, &QAbstractOAuthReplyHandler::callbackReceived, handler, [handler]() {
        QTimer::singleShot(0, handler, [handler]() { handler->close(); });
    });
    // From here on the provider requests' own timeouts apply.
    connect(handler, &QAbstractOAuthReplyHandler::callbackReceived, m_signinTimer, qOverload<>(&QTimer::stop));
    m_signinProvider = provider;
    m_signinTimer->start(m_timing.signinTimeoutMs);
    return true;
}

void SettingData::useReplyWithoutListener()
{
    oauthFlow->setReplyHandler(new QOAuthOobReplyHandler(oauthFlow));
}

// The client's own token and profile requests go through the flow's network access, so releasing
// the flow drops them; the reply reaches done only while its flow is the current one.
void SettingData::sendProviderRequest(const QUrl &url, const QByteArray &form, const QString &bearer,
                                      const std::function<void(QNetworkReply *reply)> &done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timing.requestTimeoutMs);
    QNetworkReply *reply = nullptr;
    if (bearer.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = oauthFlow->networkAccessManager()->post(request, form);
    } else {
        request.setRawHeader("Authorization", QStringLiteral("Bearer %1").arg(bearer).toUtf8());
        reply = oauthFlow->networkAccessManager()->get(request);
    }
    connect(reply, &QNetworkReply::finished, this, [reply, done]() {
        done(reply);
        reply->deleteLater();
    });
}

bool SettingData::providerStepFailed(QNetworkReply *reply, const QString &provider, bool silent)
{
    if (reply->error() == QNetworkReply::NoError)
        return false;
    qDebug().noquote() << "Provider request error:" << reply->errorString();
    handle_registerSSOAccount_Failed(providerErrorText(reply), provider, silent);
    return true;
}

QString SettingData::providerErrorText(QNetworkReply *reply)
{
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return SsoTexts::timeout(); // the transfer timeout aborted it
    return reply->errorString();
}

void SettingData::registerSSOAccount(const QString &provider, bool silent)
{
    static const QMap<QString, QString> values{{QStringLiteral("Apple"), QStringLiteral("apple")},
                                               {QStringLiteral("Google"), QStringLiteral("google")},
                                               {QStringLiteral("Microsoft"), QStringLiteral("microsoft")}};
    const QString operation = QStringLiteral("registerSSOAccount");
    if (!values.contains(provider)) {
        writeLog(ServiceLog::ssoProviderNotSupported(provider), 1);
        emitLoginResult(provider, false, SsoTexts::providerNotSupported());
        return;
    }
    // The provider's part is over: its flow, and the listener of an interactive sign-in, end here.
    endOAuthFlow();
    const QString token = accountValue(provider == QLatin1String("Apple") ? SettingKeys::idToken : SettingKeys::accessToken);
    writeLog(ServiceLog::loginStart(operation), 1);
    const QJsonObject body{{QStringLiteral("accesstoken"), token}, {QStringLiteral("provider"), values.value(provider)}};
    httpServiceAPI(serviceUrl(QStringLiteral("ssoLogin")), accountValue(SettingKeys::serverAddr),
                   QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), QStringLiteral("POST"),
                   QString(), [this, operation, provider, silent](QNetworkReply *reply) {
                       handleLoginReply(operation, provider, reply, silent);
                   });
}

void SettingData::handle_registerSSOAccount_Failed(const QString &message, const QString &provider, bool silent)
{
    writeLog(ServiceLog::ssoFailed(message), 1);
    endOAuthFlow();
    // The renewal failed: sign out (as a refused silent e-mail login does), so that the flag does not
    // stay set and the user can sign in again.
    if (silent)
        signOutAfterFailedRenewal();
    emitLoginResult(provider, false, message);
}
