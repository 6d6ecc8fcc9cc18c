// SettingData: the common reply handling of the signed-in operations, the signed-in guard and the
// repair of an expired login. GUI thread.
#include "api/servicelog.h"
#include "api/settingdata.h"

#include "base/logger.h"
#include "storage/settingkeys.h"
#include "api/servererrortext.h"

#include <QNetworkReply>
#include <QTimer>

bool SettingData::passesSignedInGuard(const QString &operation)
{
    if (accountValue(SettingKeys::accountLogin) == QLatin1String("true"))
        return true;
    writeLog(ServiceLog::notSignedIn(operation), 1);
    return false;
}

void SettingData::sendServiceRequest(const QString &operation, const QString &method, const QString &url,
                                     const QString &body, ReplyActions actions)
{
    httpServiceAPI(url, accountValue(SettingKeys::serverAddr), body, method, accountValue(SettingKeys::cookie),
                   [this, operation, actions = std::move(actions), repeated = m_sendingRepeat](QNetworkReply *reply) {
                       handleServiceReply(operation, reply, actions, repeated);
                   });
}

void SettingData::handleServiceReply(const QString &operation, QNetworkReply *reply, const ReplyActions &actions,
                                     bool repeated)
{
    const QJsonObject answer = parseJsonObject(reply);
    if (answer.isEmpty() && replyFailed(reply)) {
        writeLog(ServiceLog::networkError(operation, replyError(reply)), 2);
        actions.failure();
        return;
    }
    // HTTP status codes are not looked at: an error status with a JSON body is an answer like any other.
    const bool success = answerSucceeded(answer, actions.booleanSuccessOnly);
    writeLog(ServiceLog::success(operation, success), 1);
    if (success) {
        actions.success(answer.value(QStringLiteral("data")).toObject());
        return;
    }
    const QString message = answer.value(QStringLiteral("message")).toString();
    writeLog(ServiceLog::retMessage(operation, message), 1);
    if (message == QLatin1String("Unauthenticated")) {
        if (repeated)
            endExpiredLogin(operation, actions);
        else
            repairExpiredLogin(operation, actions.repeat);
        return;
    }
    actions.failure();
}

// One repair per request: a silent re-login (unless one runs) and one repeat of the request with the
// fresh cookie. The repeat is marked while it sends (its request is made inside repeat(), on this
// thread), so that its own "Unauthenticated" ends the repair instead of starting another one every
// retry delay without end.
void SettingData::repairExpiredLogin(const QString &operation, const std::function<void()> &repeat)
{
    writeLog(ServiceLog::cookieExpired(operation), 1);
    QTimer::singleShot(m_timing.reloginDelayMs, this, [this]() {
        if (!loginInProgress)
            autoLogin();
    });
    QTimer::singleShot(m_timing.retryDelayMs, this, [this, repeat]() { sendRepeat(repeat); });
}

// A re-login still under way (a slow provider) has not brought its cookie yet: the repeat waits for
// it, one retry delay at a time (the login's own requests time out).
void SettingData::sendRepeat(const std::function<void()> &repeat)
{
    if (isLoginInProgress()) {
        QTimer::singleShot(m_timing.retryDelayMs, this, [this, repeat]() { sendRepeat(repeat); });
        return;
    }
    m_sendingRepeat = true;
    repeat();
    m_sendingRepeat = false;
}

// The re-login did not bring a cookie the server takes: signed out like a refused silent re-login (the
// main window shows the login screen, the result carries the server's message), and the operation
// ends as failed so that its screen stops waiting.
void SettingData::endExpiredLogin(const QString &operation, const ReplyActions &actions)
{
    writeLog(ServiceLog::expiredAfterRelogin(operation), 2);
    const QString type = accountValue(SettingKeys::signinType);
    signOutAfterFailedRenewal();
    emitLoginResult(type.isEmpty() ? QStringLiteral("Manual") : type, false,
                    ServerErrorText::errorMessageText(QStringLiteral("Unauthenticated")));
    actions.failure();
}
