// SettingData: the directory, the call history and the outbound numbers. GUI thread.
#include "api/servicelog.h"
#include "api/settingdata.h"

#include "api/directorypages.h"
#include "api/jsontext.h"
#include "base/logger.h"
#include "storage/settingkeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <utility>

void SettingData::getAddressContactList(int page)
{
    // A load under way is superseded: its answers and repeats no longer count.
    const int load = ++m_directoryLoadNumber;
    m_directoryLoad = std::make_unique<DirectoryPages>(page);
    sendDirectoryPages(load);
}

void SettingData::cancelAddressContactList()
{
    ++m_directoryLoadNumber;
    m_directoryLoad.reset();
}

void SettingData::sendDirectoryPages(int load)
{
    // A page answered inside its own request (the signed-in guard) may end the load meanwhile.
    while (m_directoryLoad && load == m_directoryLoadNumber) {
        const QList<int> pages = m_directoryLoad->pagesToSend();
        if (pages.isEmpty())
            return;
        for (const int page : pages) {
            if (!m_directoryLoad || load != m_directoryLoadNumber)
                return;
            requestDirectoryPage(page, load);
        }
    }
}

void SettingData::finishDirectoryLoad(LoadState outcome)
{
    DirectoryEntryList entries = m_directoryLoad ? m_directoryLoad->takeEntries() : DirectoryEntryList();
    m_directoryLoad.reset();
    ++m_directoryLoadNumber; // the pages still under way are dropped when they come
    Q_EMIT signal_get_address_result(entries, outcome);
}

// load: the number of the load this page belongs to. Pages, answers and repeats of a load that was
// superseded, cancelled or has ended are dropped: only the current load reports, once.
void SettingData::requestDirectoryPage(int page, int load)
{
    const QString operation = QStringLiteral("getAddressContactList");
    if (load != m_directoryLoadNumber || !m_directoryLoad) {
        writeLog(ServiceLog::staleRepeat(operation), 1);
        return;
    }
    if (!passesSignedInGuard(operation)) {
        m_directoryLoad.reset(); // nothing of it is handed over
        finishDirectoryLoad(NotLoaded);
        return;
    }
    // The same request for every page: limit 20 as a number, the page as text.
    const QJsonObject body{{QStringLiteral("limit"), DirectoryPages::kPageSize},
                           {QStringLiteral("page"), QString::number(page)}};

    ReplyActions actions;
    actions.success = [this, page, load, operation](const QJsonObject &data) {
        if (load != m_directoryLoadNumber || !m_directoryLoad) {
            writeLog(ServiceLog::staleAnswer(operation), 1);
            return;
        }
        const QJsonArray directory = data.value(QStringLiteral("directory")).toArray();
        DirectoryEntryList entries;
        entries.reserve(directory.size());
        for (const QJsonValue &item : directory) {
            if (item.isObject()) // not an entry otherwise; the rest of the page still counts
                entries.append(DirectoryEntry::fromJson(item.toObject()));
        }
        m_directoryLoad->received(page, data.value(QStringLiteral("total")).toInt(), std::move(entries));
        if (!m_directoryLoad->complete()) {
            sendDirectoryPages(load);
            return;
        }
        if (const int empty = m_directoryLoad->emptyPage()) {
            // A page without entries while short of the total: later pages cannot hold more, so the
            // load ends with what arrived instead of asking for pages without end.
            writeLog(ServiceLog::directoryPageEmpty(empty, int(m_directoryLoad->entryCount()), m_directoryLoad->total()), 2);
        }
        finishDirectoryLoad(Loaded);
    };
    actions.failure = [this, page, load, operation]() {
        if (load != m_directoryLoadNumber || !m_directoryLoad) {
            writeLog(ServiceLog::staleAnswer(operation), 1);
            return;
        }
        if (m_directoryLoad->failed(page)) {
            writeLog(ServiceLog::directoryPageRepeated(page), 2);
            sendDirectoryPages(load);
            return;
        }
        finishDirectoryLoad(LoadFailed); // the pages received so far go with it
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
