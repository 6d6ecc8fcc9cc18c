// SettingData: the directory, the call history and the outbound numbers. GUI thread.
#include "api/servicelog.h"
#include "api/settingdata.h"

#include "api/jsontext.h"
#include "base/logger.h"
#include "storage/settingkeys.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
constexpr int kDirectoryPageSize = 20;
}

void SettingData::getAddressContactList(int page)
{
    const QString operation = QStringLiteral("getAddressContactList");
    if (!passesSignedInGuard(operation)) {
        addressLoadState = NotLoaded;
        Q_EMIT signal_get_address_result();
        return;
    }
    if (page == 1 && !addressContactList.isEmpty()) {
        if (addressLoadState != NotLoaded) {
            writeLog(ServiceLog::alreadyInitial(operation), 1);
            Q_EMIT signal_get_address_result();
            return;
        }
        addressContactList.clear();
    }
    addressLoadState = Loading;
    const QJsonObject body{{QStringLiteral("limit"), kDirectoryPageSize}, {QStringLiteral("page"), QString::number(page)}};

    ReplyActions actions;
    actions.success = [this, page](const QJsonObject &data) {
        const int total = data.value(QStringLiteral("total")).toInt();
        const QJsonArray directory = data.value(QStringLiteral("directory")).toArray();
        int added = 0;
        for (const QJsonValue &item : directory) {
            if (!item.isObject())
                continue; // not an entry; the rest of the page still counts
            addressContactList.append(DirectoryEntry::fromJson(item.toObject()));
            ++added;
        }
        if (addressContactList.size() < total) {
            if (added > 0) {
                getAddressContactList(page + 1);
                return;
            }
            // A page without entries while short of the total: later pages cannot hold more, so the
            // load ends with what arrived instead of asking for pages without end.
            writeLog(ServiceLog::directoryPageEmpty(page, int(addressContactList.size()), total), 2);
        }
        addressLoadState = Loaded;
        Q_EMIT signal_get_address_result();
    };
    actions.failure = [this]() {
        addressLoadState = LoadFailed; // the pages received so far stay
        Q_EMIT signal_get_address_result();
    };
    actions.repeat = [this, page]() { getAddressContactList(page); };
    sendServiceRequest(operation, QStringLiteral("POST"), serviceUrl(QStringLiteral("getDirectories")),
                       QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), std::move(actions));
}

void SettingData::getHistoryDataList(const QString &url)
{
    requestHistoryPage(url, 0);
}

// repeatOf: 0 when a screen asks; for the repeat after an expired login, the number of the load it
// repeats. A repeat that still belongs to the running load carries on with it. Any other request of
// the first page meets the "already initial" guard, a late repeat included: when a newer load has
// started in the two seconds before the repeat, running both would fill the list twice.
void SettingData::requestHistoryPage(const QString &url, int repeatOf)
{
    const QString operation = QStringLiteral("getHistoryDataList");
    if (!passesSignedInGuard(operation)) {
        historyLoadState = NotLoaded;
        Q_EMIT signal_get_history_result(QString());
        return;
    }
    const bool continuesLoad = repeatOf != 0 && repeatOf == m_historyLoadNumber && historyLoadState == Loading;
    if (url.isEmpty() && !continuesLoad && historyLoadState != NotLoaded) {
        writeLog(ServiceLog::alreadyInitial(operation), 1);
        Q_EMIT signal_get_history_result(QString());
        return;
    }
    if (!url.isEmpty() && repeatOf != 0 && !continuesLoad) {
        // The list this page would extend was replaced by a newer load, which reports for itself.
        writeLog(ServiceLog::staleRepeat(operation), 1);
        return;
    }
    if (!url.isEmpty() && !isAccountServerUrl(url)) {
        // The login cookie and the service credential go to the configured server only. The page is
        // not asked for: the load fails like one the server refused, and the rows shown stay.
        writeLog(ServiceLog::foreignNextPage(operation, url), 2);
        historyLoadState = LoadFailed;
        Q_EMIT signal_get_history_result(QString());
        return;
    }
    if (url.isEmpty()) {
        historyDataList.clear();
        if (!continuesLoad)
            ++m_historyLoadNumber;
    }
    historyLoadState = Loading;

    ReplyActions actions;
    actions.success = [this](const QJsonObject &data) {
        const QJsonArray items = data.value(QStringLiteral("items")).toArray();
        for (const QJsonValue &item : items) {
            if (item.isObject())
                historyDataList.append(CallHistoryEntry::fromJson(item.toObject()));
        }
        historyLoadState = Loaded;
        Q_EMIT signal_get_history_result(JsonText::of(data, QStringLiteral("next_page_url")));
    };
    actions.failure = [this]() {
        historyLoadState = LoadFailed;
        Q_EMIT signal_get_history_result(QString());
    };
    actions.repeat = [this, url, number = m_historyLoadNumber]() { requestHistoryPage(url, number); };
    // The next page's URL is requested exactly as the server sent it.
    sendServiceRequest(operation, QStringLiteral("GET"), url.isEmpty() ? serviceUrl(QStringLiteral("callHistory")) : url,
                       QString(), std::move(actions));
}

void SettingData::getOutlinePhoneNumber()
{
    const QString operation = QStringLiteral("getOutlinePhoneNumber");
    if (!passesSignedInGuard(operation)) {
        Q_EMIT signal_getOutlinePhoneNumber_result();
        return;
    }
    ReplyActions actions;
    actions.booleanSuccessOnly = true;
    actions.success = [this](const QJsonObject &data) {
        const QJsonArray numbers = data.value(QStringLiteral("phone_numbers")).toArray();
        const QJsonArray names = data.value(QStringLiteral("scenario_names")).toArray();
        setAccountValue(SettingKeys::outlinePhoneNumberCount, QString::number(numbers.size()));
        for (int i = 0; i < numbers.size(); ++i) {
            setAccountValue(SettingKeys::outlinePhoneNumberKey(i), JsonText::of(numbers.at(i)));
            setAccountValue(SettingKeys::outlinePhoneNumberValue(i), i < names.size() ? JsonText::of(names.at(i)) : QString());
        }
        save_accounts(getAccounts());
        Q_EMIT signal_getOutlinePhoneNumber_result();
    };
    actions.failure = [this]() { Q_EMIT signal_getOutlinePhoneNumber_result(); };
    actions.repeat = [this]() { getOutlinePhoneNumber(); };
    sendServiceRequest(operation, QStringLiteral("POST"), serviceUrl(QStringLiteral("getPhoneNumber")), QString(),
                       std::move(actions));
}
