// SettingData: the Google, Microsoft and Apple sign-on flows. Signed out they sign in interactively
// (Google and Microsoft in the system browser with the local listener, Apple in the sign-in web
// screen); signed in (autoLogin) they renew the provider token silently from the stored refresh
// token. Each ends in registerSSOAccount or handle_registerSSOAccount_Failed. GUI thread.
#include "api/mainviewhost.h"
#include "api/servicelog.h"
#include "api/settingdata.h"
#include "api/ssoproviders.h"

#include "api/base64url.h"
#include "api/servererrortext.h"
#include "base/logger.h"
#include "platform/browser.h"
#include "storage/settingkeys.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthOobReplyHandler>
#include <QUrlQuery>

#include <memory>

namespace {
using Stage = QAbstractOAuth::Stage;
using Parameters = QMultiMap<QString, QVariant>;

const QString kGoogle = QStringLiteral("Google");
const QString kMicrosoft = QStringLiteral("Microsoft");
const QString kApple = QStringLiteral("Apple");

QUrl withQueryItems(QUrl url, const QList<QPair<QString, QString>> &items)
{
    QUrlQuery query(url);
    for (const auto &item : items)
        query.addQueryItem(item.first, item.second);
    url.setQuery(query);
    return url;
}

// A token request's form as the providers take it: the fields in this order, values as they are
// (plain concatenation). grant is "code=..." or "refresh_token=..."; an empty scope or redirect URI
// is left out.
QByteArray tokenForm(const QString &clientId, const QString &scope, const QString &grant, const QString &redirectUri,
                     const QString &grantType, const QString &secret)
{
    QString text = QStringLiteral("client_id=") + clientId;
    if (!scope.isEmpty())
        text += QStringLiteral("&scope=") + scope;
    text += QLatin1Char('&') + grant;
    if (!redirectUri.isEmpty())
        text += QStringLiteral("&redirect_uri=") + redirectUri;
    text += QStringLiteral("&grant_type=") + grantType + QStringLiteral("&client_secret=") + secret;
    return text.toUtf8();
}
} // namespace

// ---- Google ------------------------------------------------------------------------------------------

void SettingData::onGoogleSignin()
{
    const SsoProvider provider = SsoProvider::google();
    QOAuth2AuthorizationCodeFlow *flow = startOAuthFlow(provider, provider.clientSecret);
    const QString redirectUri = provider.redirectUri;
    flow->setModifyParametersFunction([redirectUri](Stage stage, Parameters *parameters) {
        if (stage == Stage::RequestingAuthorization) {
            parameters->replace(QStringLiteral("redirect_uri"), redirectUri);
        } else if (stage == Stage::RequestingAccessToken) {
            // The listener hands the code over percent-encoded ("4%2F..."); Google wants it plain.
            const QString code = QUrl::fromPercentEncoding(parameters->value(QStringLiteral("code")).toByteArray());
            qDebug().noquote() << "new Code: " + code;
            parameters->replace(QStringLiteral("code"), code);
            parameters->replace(QStringLiteral("redirect_uri"), redirectUri);
        }
    });
    // Signed in with a stored token: a silent renewal, which needs no listener.
    const QString accessToken = accountValue(SettingKeys::accessToken);
    const bool renewal = !accessToken.isEmpty() && signedIn();
    if (renewal)
        useReplyWithoutListener();
    else if (!listenForRedirect(kGoogle))
        return;
    connect(flow, &QAbstractOAuth::authorizeWithBrowser, this, [](QUrl url) {
        Browser::openUrl(withQueryItems(url, {{QStringLiteral("prompt"), QStringLiteral("consent")},
                                              {QStringLiteral("access_type"), QStringLiteral("offline")}}));
    });
    connect(flow, &QAbstractOAuth::granted, this, [this, flow]() {
        qDebug().noquote() << "token:" << flow->token() << "refresh token:" << flow->refreshToken();
        requestGoogleProfile();
    });
    // The flow's token requests (code and refresh) report a failed transfer nowhere else: a refused
    // refresh, a timeout or an unreachable provider is a failed step, reported once.
    auto reported = std::make_shared<bool>(false);
    const auto fail = [this, reported](const QString &message) {
        qDebug().noquote() << "requestFailed!" << message;
        if (*reported)
            return;
        *reported = true;
        handle_registerSSOAccount_Failed(message, kGoogle, signedIn());
    };
    const QUrl tokenUrl = provider.tokenUrl;
    connect(flow->networkAccessManager(), &QNetworkAccessManager::finished, this,
            [tokenUrl, fail](QNetworkReply *reply) {
                if (reply->request().url() == tokenUrl && reply->error() != QNetworkReply::NoError)
                    fail(providerErrorText(reply));
            });
    connect(flow, &QAbstractOAuth2::error, this,
            [fail](const QString &error, const QString &description) { fail(description.isEmpty() ? error : description); });

    if (!accessToken.isEmpty())
        flow->setToken(accessToken);
    if (renewal) {
        const QString refreshToken = accountValue(SettingKeys::refreshToken);
        if (refreshToken.isEmpty()) {
            fail(ServerErrorText::errorMessageText(QStringLiteral("login failed")));
            return;
        }
        flow->setRefreshToken(refreshToken);
        flow->refreshAccessToken();
    } else {
        flow->grant();
    }
}

void SettingData::requestGoogleProfile()
{
    QOAuth2AuthorizationCodeFlow *flow = oauthFlow;
    QNetworkReply *reply = flow->get(SsoProvider::google().profileUrl);
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        handleGoogleProfile(reply);
        reply->deleteLater();
    });
}

void SettingData::handleGoogleProfile(QNetworkReply *reply)
{
    const QJsonObject profile = parseJsonObject(reply);
    const QJsonValue names = profile.value(QStringLiteral("names"));
    const QJsonValue emails = profile.value(QStringLiteral("emailAddresses"));
    if (!names.isArray() || !emails.isArray()) {
        // No profile, no sign-in: say so instead of leaving the sign-in waiting.
        handle_registerSSOAccount_Failed(reply->error() != QNetworkReply::NoError ? providerErrorText(reply)
                                                                                   : SsoTexts::profileUnreadable(),
                                         kGoogle, signedIn());
        return;
    }
    const QString displayName = names.toArray().first().toObject().value(QStringLiteral("displayName")).toString();
    const QString email = emails.toArray().first().toObject().value(QStringLiteral("value")).toString();
    setAccountValue(SettingKeys::googleUserName, displayName);
    setAccountValue(SettingKeys::accountEmail, email);
    setAccountValue(SettingKeys::accessToken, oauthFlow->token());
    // A refresh answer carries no new refresh token, and the flow then reports an empty one: the
    // stored token stays, or the next renewal would have nothing to renew with.
    if (!oauthFlow->refreshToken().isEmpty())
        setAccountValue(SettingKeys::refreshToken, oauthFlow->refreshToken());
    save_accounts(getAccounts());
    registerSSOAccount(kGoogle, signedIn());
}

// ---- Microsoft -----------------------------------------------------------------------------------

void SettingData::onMicrosoftSignin()
{
    const SsoProvider provider = SsoProvider::microsoft();
    QOAuth2AuthorizationCodeFlow *flow = startOAuthFlow(provider, provider.clientSecret);
    const QString redirectUri = provider.redirectUri;
    flow->setModifyParametersFunction([this, redirectUri](Stage stage, Parameters *parameters) {
        if (stage == Stage::RequestingAuthorization) {
            parameters->replace(QStringLiteral("redirect_uri"), redirectUri);
            parameters->replace(QStringLiteral("prompt"), QStringLiteral("select_account"));
        } else if (stage == Stage::RequestingAccessToken) {
            // The client redeems the code itself. The flow's own token request goes out without it:
            // a code may be redeemed once, and a second redemption can revoke the first one's tokens.
            const QString code = parameters->value(QStringLiteral("code")).toString();
            parameters->remove(QStringLiteral("code"));
            handleMicrosoftCode(code);
        }
    });
    // Signed in with a stored token: a silent renewal from the refresh token, which the client sends
    // itself; no listener, no browser.
    const QString accessToken = accountValue(SettingKeys::accessToken);
    if (!accessToken.isEmpty())
        flow->setToken(accessToken);
    if (!accessToken.isEmpty() && signedIn()) {
        useReplyWithoutListener();
        handleMicrosoftRefreshToken();
        return;
    }
    if (!listenForRedirect(kMicrosoft))
        return;
    connect(flow, &QAbstractOAuth::authorizeWithBrowser, this, [](const QUrl &url) { Browser::openUrl(url); });
    connect(flow, &QAbstractOAuth::granted, this, []() { qDebug() << "Access Granted!"; });
    connect(flow, &QAbstractOAuth2::error, this, [](const QString &error) { qDebug() << "requestFailed!" << error; });
    flow->grant();
}

void SettingData::handleMicrosoftCode(const QString &code)
{
    const SsoProvider provider = SsoProvider::microsoft();
    const QByteArray body = tokenForm(provider.clientId, provider.scope, QStringLiteral("code=") + code,
                                      provider.redirectUri, QStringLiteral("authorization_code"), provider.clientSecret);
    sendProviderRequest(provider.tokenUrl, body, QString(), [this](QNetworkReply *reply) {
        if (providerStepFailed(reply, kMicrosoft, signedIn()))
            return;
        const QJsonObject answer = parseJsonObject(reply);
        setAccountValue(SettingKeys::refreshToken, answer.value(QStringLiteral("refresh_token")).toString());
        requestMicrosoftProfile(answer.value(QStringLiteral("access_token")).toString());
    });
}

void SettingData::handleMicrosoftRefreshToken()
{
    const SsoProvider provider = SsoProvider::microsoft();
    const QByteArray body = tokenForm(provider.clientId, provider.scope,
                                      QStringLiteral("refresh_token=") + accountValue(SettingKeys::refreshToken),
                                      provider.redirectUri, QStringLiteral("refresh_token"), provider.clientSecret);
    sendProviderRequest(provider.tokenUrl, body, QString(), [this](QNetworkReply *reply) {
        qDebug().noquote() << "[handleMicrosoftRefreshToken] httpServiceAPI statusCode : "
                           << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (providerStepFailed(reply, kMicrosoft, signedIn()))
            return;
        requestMicrosoftProfile(parseJsonObject(reply).value(QStringLiteral("access_token")).toString());
    });
}

void SettingData::requestMicrosoftProfile(const QString &token)
{
    sendProviderRequest(SsoProvider::microsoft().profileUrl, QByteArray(), token, [this, token](QNetworkReply *reply) {
        if (providerStepFailed(reply, kMicrosoft, signedIn()))
            return;
        const QJsonObject profile = parseJsonObject(reply);
        setAccountValue(SettingKeys::microsoftUserName, profile.value(QStringLiteral("displayName")).toString());
        setAccountValue(SettingKeys::accountEmail, profile.value(QStringLiteral("userPrincipalName")).toString());
        setAccountValue(SettingKeys::accessToken, token);
        save_accounts(getAccounts());
        registerSSOAccount(kMicrosoft, signedIn());
    });
}

// ---- Apple ---------------------------------------------------------------------------------------

void SettingData::onAppleSignin()
{
    writeLog(ServiceLog::appleSignin(), 1);
    const SsoProvider provider = SsoProvider::apple();
    m_appleRedirectUri = QStringLiteral("https://%1%2").arg(accountValue(SettingKeys::serverAddr),
                                                           QStringLiteral("/api/mobile/oauth-callback"));
    QOAuth2AuthorizationCodeFlow *flow = startOAuthFlow(provider, accountValue(SettingKeys::appleClientSecret));
    const QString redirectUri = m_appleRedirectUri;
    flow->setModifyParametersFunction([redirectUri](Stage stage, Parameters *parameters) {
        if (stage == Stage::RequestingAuthorization) {
            parameters->replace(QStringLiteral("redirect_uri"), redirectUri);
            parameters->replace(QStringLiteral("response_mode"), QStringLiteral("form_post"));
        }
    });
    // Apple posts the code to the account server's page, which the sign-in web screen reads; the
    // flow needs a reply handler but no listener.
    flow->setReplyHandler(new QOAuthOobReplyHandler(flow));
    connect(flow, &QAbstractOAuth::authorizeWithBrowser, this, [this, redirectUri](const QUrl &url) {
        writeLog(ServiceLog::appleBrowser(), 1);
        if (m_host)
            m_host->openWebView(withQueryItems(url, {{QStringLiteral("locale"), QStringLiteral("ja_JP")}}).toString(),
                                redirectUri);
    });
    if (!signedIn()) {
        writeLog(ServiceLog::appleGrant(), 1);
        flow->grant();
    } else {
        writeLog(ServiceLog::appleRefresh(), 1);
        handleAppleRefreshToken();
    }
}

void SettingData::handleAppleRefreshToken()
{
    const SsoProvider provider = SsoProvider::apple();
    // Apple's refresh takes neither scope nor redirect URI.
    const QByteArray body = tokenForm(provider.clientId, QString(),
                                      QStringLiteral("refresh_token=") + accountValue(SettingKeys::refreshToken),
                                      QString(), QStringLiteral("refresh_token"), accountValue(SettingKeys::appleClientSecret));
    sendProviderRequest(provider.tokenUrl, body, QString(), [this](QNetworkReply *reply) {
        qDebug().noquote() << "[handleAppleRefreshToken] httpServiceAPI statusCode : "
                           << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A failed renewal signs out like Microsoft's, instead of leaving the re-login flag set.
        if (providerStepFailed(reply, kApple, true))
            return;
        const QJsonObject answer = parseJsonObject(reply);
        setAccountValue(SettingKeys::accessToken, answer.value(QStringLiteral("access_token")).toString());
        setAccountValue(SettingKeys::idToken, answer.value(QStringLiteral("id_token")).toString());
        save_accounts(getAccounts());
        registerSSOAccount(kApple, true);
    });
}

void SettingData::handleAppleSignin(const QString &code)
{
    writeLog(ServiceLog::appleCode(code), 1);
    if (!oauthFlow)
        return; // the web screen outlived its flow (a newer start replaced it)
    const SsoProvider provider = SsoProvider::apple();
    const QByteArray body = tokenForm(provider.clientId, provider.scope, QStringLiteral("code=") + code, m_appleRedirectUri,
                                      QStringLiteral("authorization_code"), accountValue(SettingKeys::appleClientSecret));
    sendProviderRequest(provider.tokenUrl, body, QString(), [this](QNetworkReply *reply) {
        if (reply->error() != QNetworkReply::NoError)
            writeLog(ServiceLog::appleTokenError(reply->errorString()), 1);
        // Reported, so that the user sees why and gets the login screen back.
        if (providerStepFailed(reply, kApple, false))
            return;
        const QJsonObject answer = parseJsonObject(reply);
        const QString idToken = answer.value(QStringLiteral("id_token")).toString();
        QString email = QStringLiteral("apple_email");
        const QStringList parts = idToken.split(QLatin1Char('.'));
        if (parts.size() == 3) {
            const QJsonObject claims = QJsonDocument::fromJson(Base64Url::base64UrlDecode(parts.at(1)).toUtf8()).object();
            if (claims.contains(QStringLiteral("email")))
                email = claims.value(QStringLiteral("email")).toString();
        }
        setAccountValue(SettingKeys::appleUserName, email);
        setAccountValue(SettingKeys::accountEmail, email);
        if (m_host)
            m_host->bringToFront();
        // Kept in memory; the login answer's save writes them.
        setAccountValue(SettingKeys::accessToken, answer.value(QStringLiteral("access_token")).toString());
        setAccountValue(SettingKeys::refreshToken, answer.value(QStringLiteral("refresh_token")).toString());
        setAccountValue(SettingKeys::idToken, idToken);
        registerSSOAccount(kApple, false);
    });
}

void SettingData::handleAppleSigninCancel()
{
    writeLog(ServiceLog::appleCancel(), 1);
    endOAuthFlow();
    if (m_host)
        m_host->showLoginView();
    Q_EMIT signal_login_cancel();
}
