// SettingData: the common reply handling of the signed-in operations, the signed-in guard and the
// repair of an expired login. GUI thread.
#include "api/servicelog.h"
#include "api/settingdata.h"

#include "base/logger.h"
#include "storage/settingkeys.h"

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
                   [this, operation, actions = std::move(actions)](QNetworkReply *reply) {
                       handleServiceReply(operation, reply, actions);
                   });
}

void SettingData::handleServiceReply(const QString &operation, QNetworkReply *reply, const ReplyActions &actions)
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
        repairExpiredLogin(operation, actions.repeat);
        return;
    }
    actions.failure();
}

// No retry limit: while the server answers "Unauthenticated" the request is repeated every retry
// delay, and a silent re-login starts whenever none is running.
void SettingData::repairExpiredLogin(const QString &operation, const std::function<void()> &repeat)
{
    writeLog(ServiceLog::cookieExpired(operation), 1);
    QTimer::singleShot(m_timing.reloginDelayMs, this, [this]() {
        if (!loginInProgress)
            autoLogin();
    });
    QTimer::singleShot(m_timing.retryDelayMs, this, repeat);
}
