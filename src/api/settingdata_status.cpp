// SettingData: the online status (GET, PATCH, DELETE) and the version check. GUI thread.
#include "api/mainviewhost.h"
#include "api/servicelog.h"
#include "api/settingdata.h"

#include "api/jsontext.h"
#include "base/logger.h"
#include "storage/settingkeys.h"

#include <QJsonDocument>
#include <QNetworkReply>

namespace {
const QString kStatusPath = QStringLiteral("staffOfflineStatus");
const QString kAvailable = QStringLiteral("着信可");
} // namespace

void SettingData::storeOnlineStatus(const QString &name, const QString &startAt, const QString &endAt)
{
    setAccountValue(SettingKeys::statusName, name);
    setAccountValue(SettingKeys::statusStartTime, startAt);
    setAccountValue(SettingKeys::statusEndTime, endAt);
    save_accounts(getAccounts());
    Q_EMIT signal_onlinestatus_update();
}

void SettingData::getOnLineStatus()
{
    const QString operation = QStringLiteral("getOnLineStatus");
    if (!passesSignedInGuard(operation))
        return;
    ReplyActions actions;
    actions.success = [this](const QJsonObject &data) {
        storeOnlineStatus(JsonText::of(data, QStringLiteral("name")), JsonText::of(data, QStringLiteral("start_at")),
                          JsonText::of(data, QStringLiteral("end_at")));
    };
    actions.failure = []() {}; // logged; the shown status stays
    actions.repeat = [this]() { getOnLineStatus(); };
    sendServiceRequest(operation, QStringLiteral("GET"), serviceUrl(kStatusPath), QString(), std::move(actions));
}

void SettingData::setOnLineStatus(const QString &name, const QString &duration)
{
    const QString operation = QStringLiteral("setOnLineStatus");
    if (!passesSignedInGuard(operation))
        return;
    const QJsonObject body{{QStringLiteral("duration"), duration}, {QStringLiteral("name"), name}};
    ReplyActions actions;
    // What the server answered is stored, not what was sent.
    actions.success = [this](const QJsonObject &data) {
        storeOnlineStatus(JsonText::of(data, QStringLiteral("name")), JsonText::of(data, QStringLiteral("start_at")),
                          JsonText::of(data, QStringLiteral("end_at")));
    };
    actions.failure = []() {};
    actions.repeat = [this, name, duration]() { setOnLineStatus(name, duration); };
    sendServiceRequest(operation, QStringLiteral("PATCH"), serviceUrl(kStatusPath),
                       QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), std::move(actions));
}

void SettingData::clearOnLineStatus()
{
    const QString operation = QStringLiteral("clearOnLineStatus");
    if (!passesSignedInGuard(operation))
        return;
    ReplyActions actions;
    actions.success = [this](const QJsonObject &) { storeOnlineStatus(kAvailable, QString(), QString()); };
    actions.failure = []() {};
    actions.repeat = [this]() { clearOnLineStatus(); };
    sendServiceRequest(operation, QStringLiteral("DELETE"), serviceUrl(kStatusPath), QString(), std::move(actions));
}

// Its own reply reading: `success` is not looked at, and an error status with a JSON object body is
// still evaluated.
void SettingData::checkVersion()
{
    httpServiceAPI(serviceUrl(QStringLiteral("checkVersion")), accountValue(SettingKeys::serverAddr), QString(),
                   QStringLiteral("GET"), QString(), [this](QNetworkReply *reply) {
                       const QJsonDocument document = QJsonDocument::fromJson(replyBody(reply));
                       if (!document.isObject() && replyFailed(reply)) {
                           writeLog(ServiceLog::versionFailed(replyError(reply)), 1);
                           return;
                       }
                       const QJsonObject data = document.object().value(QStringLiteral("data")).toObject();
                       const QString information = JsonText::of(data, QStringLiteral("information"));
                       const QString downloadLink = JsonText::of(data, QStringLiteral("downloadLink"));
                       const QString versionInfo = JsonText::of(data, QStringLiteral("versionInfo"));
                       // In memory only: the next save of the accounts writes it to the file.
                       setAccountValue(SettingKeys::appleClientSecret, JsonText::of(data, QStringLiteral("appleClientSecret")));
                       writeLog(ServiceLog::versionInfo(versionInfo, information, downloadLink), 1);
                       if (versionInfo != QLatin1String("OK") && m_host)
                           m_host->showVersionAlert(information, downloadLink, versionInfo == QLatin1String("ERROR"));
                   });
}
