/*
 * Fills the call history list from the settings store page by page and keeps the selected call in
 * step with the frame's detail pane. A first-page load clears the list and asks the store for a
 * fresh or a possibly cached list; a next-page request sends the URL the last result returned.
 * Each result arrives through slot_get_history_result, which copies the store's whole entry list
 * and lets appendRows add only the entries past m_appendFrom. m_loading and the one-shot next-page
 * URL keep next-page requests from overlapping a load.
 */
#include "views/main/historyview.h"

#include "api/settingdata.h"
#include "views/common/emptyerrorview.h"
#include "views/main/historylistmodel.h"
#include "views/main/mainframe.h"

#include <QDebug>

const QString HistoryView::kEmptyTitle = QStringLiteral("通話履歴がありません。");

HistoryView::HistoryView(SettingData *settings, MainFrame *frame, QWidget *parent)
    : QuickView(parent), m_settings(settings), m_frame(frame), m_history(new HistoryListModel(this))
{
    publish(QStringLiteral("myHistory"), m_history);
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mHistoryView"), QStringLiteral("historyView.qml"));
    if (m_settings)
        connect(m_settings, &SettingData::signal_get_history_result, this, &HistoryView::slot_get_history_result);
}

void HistoryView::viewWillAppear(int id)
{
    m_selectedId = id;
    loadFirstPage(true); // every visit to the tab shows the history afresh
}

void HistoryView::clearHistory()
{
    m_history->clearRows();
    m_entries.clear();
    m_nextPageUrl.clear(); // a page of the signed-out account is never asked for
}

void HistoryView::slot_update_history_data()
{
    // Only a history the store has never loaded is fetched here, so an update notice does not
    // throw away pages already shown.
    if (m_settings && m_settings->historyLoadState() == SettingData::NotLoaded)
        loadFirstPage(false);
}

void HistoryView::slot_reload_click()
{
    loadFirstPage(true);
}

void HistoryView::slot_reload_history()
{
    fputs("reload history\n", stdout);
    fflush(stdout);
    slot_reload_click();
}

void HistoryView::showBusy()
{
    setRootProperty("showprogressBar", true);
    setRootProperty("darkMode", isDarkModeEnabled());
}

void HistoryView::loadFirstPage(bool fresh)
{
    if (!m_settings)
        return;
    setRootProperty("err_string", QString());
    // Zero makes appendRows rebuild the list from the first entry when the result comes.
    m_appendFrom = 0;
    m_history->clearRows();
    showBusy();
    m_loading = true;
    // A fresh load supersedes one under way (a second click, 再試行 or the reload link while it
    // loads): only the newest load's pages reach this list.
    if (fresh)
        m_settings->reloadHistoryDataList();
    else
        m_settings->getHistoryDataList(QString());
}

void HistoryView::slot_get_nextpage_data()
{
    // Calls that come while a load runs, or after the last page, are dropped.
    if (!m_settings || m_nextPageUrl.isEmpty() || m_loading)
        return;
    showBusy();
    // Entries already shown are kept. For example, after a first page of 20 entries, the next
    // result's entries from index 20 on are appended.
    m_appendFrom = int(m_entries.size());
    m_loading = true;
    m_settings->getHistoryDataList(m_nextPageUrl);
    // Each page is asked for once: the URL comes back with the next result.
    m_nextPageUrl.clear();
}

void HistoryView::slot_get_history_result(const QString &next_page_url)
{
    // Without a store the state reads as NotLoaded, which matches neither branch below, so only
    // the busy indicator is cleared.
    const int state = m_settings ? m_settings->historyLoadState() : SettingData::NotLoaded;
    qDebug() << "<HistoryView> fetchHistory_status :" << state;
    setRootProperty("showprogressBar", false);
    setRootProperty("darkMode", isDarkModeEnabled());
    m_loading = false;

    if (state == SettingData::Loaded) {
        // The URL is empty after the last page, and slot_get_nextpage_data then does nothing.
        m_nextPageUrl = next_page_url;
        if (!m_settings->historyDataList().isEmpty()) {
            // The store holds every page loaded so far, so its whole list replaces m_entries and
            // appendRows skips the part already in the model.
            m_entries = m_settings->historyDataList();
        } else {
            m_entries.clear();
            setRootProperty("err_title", kEmptyTitle);
            setRootProperty("retry_button_enabled", false);
            setRootProperty("err_string", QStringLiteral(" ")); // the title alone
        }
        appendRows();
    } else if (state == SettingData::LoadFailed) {
        // The rows already shown stay underneath the error area.
        setRootProperty("err_title", QString());
        setRootProperty("err_string", EmptyErrorView::kFailureText);
        setRootProperty("retry_button_enabled", true);
    }
}

void HistoryView::appendRows()
{
    // A first-page result rebuilds from scratch, dropping any rows added since loadFirstPage
    // cleared them.
    if (m_appendFrom == 0)
        m_history->clearRows();
    int selectedRow = -1;
    for (int i = m_appendFrom; i < m_entries.size(); ++i) {
        const CallHistoryEntry &entry = m_entries.at(i);
        m_history->addRow(entry);
        if (entry.id == m_selectedId)
            selectedRow = i;
    }
    // The detail is shown only when the selected call is among the newly appended entries. A match
    // in an earlier page is not shown again when a later page arrives.
    if (root() && selectedRow >= 0) {
        setRootProperty("curIndex", selectedRow);
        if (QObject *list = child(QStringLiteral("listView")))
            QMetaObject::invokeMethod(list, "scrollToIndex", Q_ARG(QVariant, selectedRow));
        if (m_frame)
            m_frame->showHistoryDetail(m_selectedId);
    }
}

void HistoryView::slot_didselect_row_at(int Index)
{
    // The index comes from the document and is checked against m_entries, whose order matches the
    // model rows.
    if (Index < 0 || Index >= m_entries.size())
        return;
    const CallHistoryEntry &entry = m_entries.at(Index);
    qDebug() << "<HistoryView> didselect_row_at :" << Index << "Id:" << entry.id << "Name" << entry.main;
    m_selectedId = entry.id;
    if (m_frame)
        m_frame->showHistoryDetail(m_selectedId);
}
