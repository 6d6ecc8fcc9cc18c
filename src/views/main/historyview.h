#pragma once

#include "api/callhistoryentry.h"
#include "views/common/quickview.h"

class HistoryListModel;
class MainFrame;
class SettingData;

// The call history list of the main screen's left pane (document historyView.qml): the calls the
// account server recorded for the user, newest first, one page at a time, grouped under dates.
// Scrolling near the end asks for the next page; selecting a row shows the call's detail page in the
// frame's right pane, and a reload selects the same call again when it is among the loaded entries.
//
// GUI thread. The settings store and the frame belong to the main window and outlive this view; the
// settings store holds the pages loaded so far and drops the answers of a load that a newer first-page
// load superseded.
class HistoryView : public QuickView {
    Q_OBJECT
public:
    // The title shown when the account has no calls.
    static const QString kEmptyTitle; // "通話履歴がありません。"

    HistoryView(SettingData *settings, MainFrame *frame, QWidget *parent = nullptr);

    // Selects the call id (-1: none) and loads the first page afresh (each visit to the tab).
    void viewWillAppear(int id);
    // Empties the history list (sign-out).
    void clearHistory();

    int selectedId() const { return m_selectedId; }
    bool isLoading() const { return m_loading; }
    QString nextPageUrl() const { return m_nextPageUrl; }
    HistoryListModel *model() const { return m_history; }

public Q_SLOTS:
    void slot_get_history_result(const QString &next_page_url);
    void slot_update_history_data();
    void slot_didselect_row_at(int Index);
    void slot_get_nextpage_data();
    void slot_reload_click();
    void slot_reload_history();

private:
    // fresh: whatever the history's state (superseding a load under way); else only when not loaded.
    void loadFirstPage(bool fresh);
    void showBusy();
    void appendRows();

    SettingData *m_settings;
    MainFrame *m_frame;
    HistoryListModel *m_history;
    CallHistoryEntryList m_entries; // every page loaded so far, as the settings store holds them
    QString m_nextPageUrl;
    int m_appendFrom = 0;
    bool m_loading = false;
    int m_selectedId = -1;
};
