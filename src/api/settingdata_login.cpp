// SettingData: e-mail/password sign-in, the silent re-login and the login reply handling that every
// sign-in method shares. GUI thread.
#include "api/mainviewhost.h"
#include "api/servicelog.h"
#include "api/settingdata.h"

#include "api/jsontext.h"
#include "api/logincookies.h"
#include "api/servererrortext.h"
#include "base/logger.h"
#include "storage/settingkeys.h"
#include "storage/sippasswordcipher.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkReply>

namespace {
const QString kManual = QStringLiteral("Manual");
}

void SettingData::registerAccount(bool silent)
{
    const QString operation = QStringLiteral("registerAccount");
    writeLog(ServiceLog::loginStart(operation), 1);
    // The serialiser orders keys alphabetically: {"email":...,"password":...}, compact.
    const QJsonObject body{{QStringLiteral("email"), accountValue(SettingKeys::accountEmail)},
                           {QStringLiteral("password"), accountValue(SettingKeys::accountPassword)}};
    httpServiceAPI(serviceUrl(QStringLiteral("login")), accountValue(SettingKeys::serverAddr),
                   QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), QStringLiteral("POST"),
                   QString(), [this, operation, silent](QNetworkReply *reply) {
                       handleLoginReply(operation, kManual, reply, silent);
                   });
}

void SettingData::autoLogin()
{
    if (accountValue(SettingKeys::accountLogin) != QLatin1String("true"))
        return;
    loginInProgress = true;
    // Signed in, the single sign-on starts renew silently from the stored refresh token.
    const QString type = accountValue(SettingKeys::signinType);
    if (type == QLatin1String("Apple"))
        onAppleSignin();
    else if (type == QLatin1String("Google"))
        onGoogleSignin();
    else if (type == QLatin1String("Microsoft"))
        onMicrosoftSignin();
    else
        registerAccount(true);
}

bool SettingData::isLoginInProgress()
{
    if (accountValue(SettingKeys::accountLogin) == QLatin1String("false"))
        loginInProgress = false;
    return loginInProgress;
}

// Unlike the common handling there is no repeat on "Unauthenticated" here: a refused login is final.
void SettingData::handleLoginReply(const QString &operation, const QString &type, QNetworkReply *reply, bool silent)
{
    const QJsonObject answer = parseJsonObject(reply);
    if (answer.isEmpty() && replyFailed(reply)) {
        // A silent attempt that did not reach the server keeps the user signed in with the old
        // cookie; the next "Unauthenticated" starts another one. (Single sign-on: debug output only.)
        const QString error = replyError(reply);
        if (type == kManual)
            writeLog(ServiceLog::loginReplyError(operation, error), 1);
        else
            qDebug().noquote() << "Error: " + error;
        if (silent)
            loginInProgress = false;
        else
            emitLoginResult(type, false, error);
        return;
    }
    const bool success = answerSucceeded(answer);
    writeLog(ServiceLog::success(operation, success), 1);
    if (!success) {
        finishLoginFailure(operation, type, ServerErrorText::errorMessageText(answer.value(QStringLiteral("message")).toString()),
                           silent);
        return;
    }
    storeLoginAnswer(reply, answer.value(QStringLiteral("data")).toObject());
    if (silent)
        loginInProgress = false;
    else
        emitLoginResult(type, true, QString());
}

void SettingData::storeLoginAnswer(QNetworkReply *reply, const QJsonObject &data)
{
    const QString cookie = LoginCookies::parseCookieAndCombine(reply);
    const QString sipUsername = JsonText::of(data, QStringLiteral("sipUsername"));
    // A password that cannot be opened is stored empty; the engine then does not register.
    const QString sipPassword = SipPasswordCipher::decrypt(JsonText::of(data, QStringLiteral("sipPassword")), sipUsername);
    setAccountValue(SettingKeys::cookie, cookie);
    setAccountValue(SettingKeys::accountId, JsonText::of(data, QStringLiteral("id")));
    setAccountValue(SettingKeys::accountName, JsonText::of(data, QStringLiteral("name")));
    setAccountValue(SettingKeys::sipAccountName, sipUsername);
    setAccountValue(SettingKeys::sipAccountPw, sipPassword);
    setAccountValue(SettingKeys::sipServerAddr, JsonText::of(data, QStringLiteral("sipServer")));
    setAccountValue(SettingKeys::sipPortNumber, JsonText::of(data, QStringLiteral("sipPort")));
    save_accounts(getAccounts());
}

void SettingData::finishLoginFailure(const QString &operation, const QString &type, const QString &message, bool silent)
{
    writeLog(ServiceLog::loginFailed(operation, message), 1);
    if (silent)
        signOutAfterFailedRenewal(); // the server refused the stored credentials
    emitLoginResult(type, false, message);
}

void SettingData::signOutAfterFailedRenewal()
{
    loginInProgress = false;
    setAccountValue(SettingKeys::accountLogin, QStringLiteral("false"));
    save_accounts(getAccounts());
    if (m_host)
        m_host->updateMainView(); // leaves the main screen
}

void SettingData::emitLoginResult(const QString &type, bool success, const QString &message)
{
    QMap<QString, QString> userInfo;
    userInfo.insert(QStringLiteral("type"), type);
    userInfo.insert(QStringLiteral("success"), success ? QStringLiteral("true") : QStringLiteral("false"));
    userInfo.insert(QStringLiteral("message"), message);
    Q_EMIT signal_login_result(userInfo);
}
