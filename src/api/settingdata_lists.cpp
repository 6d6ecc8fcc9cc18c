// SettingData: the directory, the call history and the outbound numbers. GUI thread.
#include "api/servicelog.h"
#include "api/settingdata.h"

#include "api/jsontext.h"
#include "base/logger.h"
#include "storage/settingkeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <utility>

namespace {
constexpr int kDirectoryPageSize = 20;
}

void SettingData::getAddressContactList(int page)
{
    m_directoryPages.clear();
    requestDirectoryPage(page, ++m_directoryLoadNumber);
}

void SettingData::cancelAddressContactList()
{
    ++m_directoryLoadNumber;
    m_directoryPages.clear();
}

// load: the number of the load this page belongs to. Pages, answers and repeats of a load that was
// superseded or cancelled are dropped: only the current load reports, once.
void SettingData::requestDirectoryPage(int page, int load)
{
    const QString operation = QStringLiteral("getAddressContactList");
    if (load != m_directoryLoadNumber) {
        writeLog(ServiceLog::staleRepeat(operation), 1);
        return;
    }
    if (!passesSignedInGuard(operation)) {
        m_directoryPages.clear();
        Q_EMIT signal_get_address_result({}, NotLoaded);
        return;
    }
    const QJsonObject body{{QStringLiteral("limit"), kDirectoryPageSize}, {QStringLiteral("page"), QString::number(page)}};
    const auto finish = [this](LoadState outcome) {
        Q_EMIT signal_get_address_result(std::exchange(m_directoryPages, {}), outcome);
    };

    ReplyActions actions;
    actions.success = [this, page, load, operation, finish](const QJsonObject &data) {
        if (load != m_directoryLoadNumber) {
            writeLog(ServiceLog::staleAnswer(operation), 1);
            return;
        }
        const int total = data.value(QStringLiteral("total")).toInt();
        const QJsonArray directory = data.value(QStringLiteral("directory")).toArray();
        int added = 0;
        for (const QJsonValue &item : directory) {
            if (!item.isObject())
                continue; // not an entry; the rest of the page still counts
            m_directoryPages.append(DirectoryEntry::fromJson(item.toObject()));
            ++added;
        }
        if (m_directoryPages.size() < total) {
            if (added > 0) {
                requestDirectoryPage(page + 1, load);
                return;
            }
            // A page without entries while short of the total: later pages cannot hold more, so the
            // load ends with what arrived instead of asking for pages without end.
            writeLog(ServiceLog::directoryPageEmpty(page, int(m_directoryPages.size()), total), 2);
        }
        finish(Loaded);
    };
    actions.failure = [this, load, operation, finish]() {
        if (load != m_directoryLoadNumber) {
            writeLog(ServiceLog::staleAnswer(operation), 1);
            return;
        }
        finish(LoadFailed); // the pages received so far go with it
    };
    actions.repeat = [this, page, load]() { requestDirectoryPage(page, load); };
    sendServiceRequest(operation, QStringLiteral("POST"), serviceUrl(QStringLiteral("getDirectories")),
                       QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), std::move(actions));
}

void SettingData::getHistoryDataList(const QString &url)
{
    if (!url.isEmpty()) {
        requestHistoryPage(url, m_historyLoadNumber);
        return;
    }
    if (m_historyLoadState != NotLoaded && signedIn()) {
        writeLog(ServiceLog::alreadyInitial(QStringLiteral("getHistoryDataList")), 1);
        Q_EMIT signal_get_history_result(QString());
        return;
    }
    startHistoryLoad();
}

void SettingData::reloadHistoryDataList()
{
    startHistoryLoad();
}

void SettingData::startHistoryLoad()
{
    ++m_historyLoadNumber;
    requestHistoryPage(QString(), m_historyLoadNumber);
}

// load: the number of the first-page load the page belongs to. A newer first-page load supersedes it:
// its answers and its repeat after an expired login are dropped, so that neither a second copy of the
// first page nor a next page of the old list ever lands in the new one.
void SettingData::requestHistoryPage(const QString &url, int load)
{
    const QString operation = QStringLiteral("getHistoryDataList");
    if (!passesSignedInGuard(operation)) {
        m_historyLoadState = NotLoaded;
        Q_EMIT signal_get_history_result(QString());
        return;
    }
    if (load != m_historyLoadNumber) {
        // The list this request would fill was replaced by a newer load, which reports for itself.
        writeLog(ServiceLog::staleRepeat(operation), 1);
        return;
    }
    if (!url.isEmpty() && !isAccountServerUrl(url)) {
        // The login cookie and the service credential go to the configured server only. The page is
        // not asked for: the load fails like one the server refused, and the rows shown stay.
        writeLog(ServiceLog::foreignNextPage(operation, url), 2);
        m_historyLoadState = LoadFailed;
        Q_EMIT signal_get_history_result(QString());
        return;
    }
    if (url.isEmpty())
        m_historyDataList.clear();
    m_historyLoadState = Loading;

    ReplyActions actions;
    actions.success = [this, load, operation](const QJsonObject &data) {
        if (load != m_historyLoadNumber) {
            writeLog(ServiceLog::staleAnswer(operation), 1);
            return;
        }
        const QJsonArray items = data.value(QStringLiteral("items")).toArray();
        for (const QJsonValue &item : items) {
            if (item.isObject())
                m_historyDataList.append(CallHistoryEntry::fromJson(item.toObject()));
        }
        m_historyLoadState = Loaded;
        Q_EMIT signal_get_history_result(JsonText::of(data, QStringLiteral("next_page_url")));
    };
    actions.failure = [this, load, operation]() {
        if (load != m_historyLoadNumber) {
            writeLog(ServiceLog::staleAnswer(operation), 1);
            return;
        }
        m_historyLoadState = LoadFailed;
        Q_EMIT signal_get_history_result(QString());
    };
    actions.repeat = [this, url, load]() { requestHistoryPage(url, load); };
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
