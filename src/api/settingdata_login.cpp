// SettingData: e-mail/password sign-in, the silent re-login and the login reply handling that every
// sign-in method shares. GUI thread.
#include "api/mainviewhost.h"
#include "api/servicelog.h"
#include "api/settingdata.h"

#include "api/jsontext.h"
#include "app/logger.h"
#include "storage/settingkeys.h"
#include "storage/sippasswordcipher.h"
#include "storage/utility.h"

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
    const QString type = accountValue(SettingKeys::signinType);
    if (type == QLatin1String("Apple") || type == QLatin1String("Google") || type == QLatin1String("Microsoft"))
        renewSingleSignOn(type);
    else
        registerAccount(true);
}

// The seam for single sign-on: its silent renewal (onAppleSignin, onGoogleSignin, onMicrosoftSignin)
// takes this place. Until then the re-login of a single sign-on user is refused like a silent
// e-mail login that the server refuses.
void SettingData::renewSingleSignOn(const QString &provider)
{
    writeLog(ServiceLog::silentSsoUnavailable(provider), 2);
    finishLoginFailure(QStringLiteral("autoLogin"), provider,
                       Utility::errorMessageText(QStringLiteral("login failed")), true);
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
        // cookie; the next "Unauthenticated" starts another one.
        const QString error = replyError(reply);
        writeLog(ServiceLog::loginReplyError(operation, error), 1);
        if (silent)
            loginInProgress = false;
        else
            emitLoginResult(type, false, error);
        return;
    }
    const bool success = answerSucceeded(answer);
    writeLog(ServiceLog::success(operation, success), 1);
    if (!success) {
        finishLoginFailure(operation, type, Utility::errorMessageText(answer.value(QStringLiteral("message")).toString()),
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
    const QString cookie = Utility::parseCookieAndCombine(reply);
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
    if (silent) {
        // The server refused the stored credentials: sign out and leave the main screen.
        loginInProgress = false;
        setAccountValue(SettingKeys::accountLogin, QStringLiteral("false"));
        save_accounts(getAccounts());
        if (m_host)
            m_host->updateMainView();
    }
    emitLoginResult(type, false, message);
}

void SettingData::emitLoginResult(const QString &type, bool success, const QString &message)
{
    QMap<QString, QString> userInfo;
    userInfo.insert(QStringLiteral("type"), type);
    userInfo.insert(QStringLiteral("success"), success ? QStringLiteral("true") : QStringLiteral("false"));
    userInfo.insert(QStringLiteral("message"), message);
    Q_EMIT signal_login_result(userInfo);
}
