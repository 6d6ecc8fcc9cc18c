#pragma once

#include "views/calls/customstatuslists.h"
#include "views/common/quickview.h"

#include <QPoint>
#include <QStringList>

class OnlineStatusListModel;
class QMenu;
class QSettings;
class SettingData;

// The online status picker: a small top-level window, opened from the status bar's chip, that sets the
// user's absence status on the account server. Page 0 lists the statuses (built-in, the user's own,
// and the entry for a new name); a click on a status sets it for one day, 詳細設定 goes on to page 1,
// the durations; page 2 takes a typed duration with its unit. The user's own names and durations are
// offered again (kept in the account settings, written whenever they change and at destruction) and
// can be deleted with a right-click. Closing only hides the window and remembers its size.
//
// GUI thread only. Owned by the status bar (it has no parent widget); the settings store and the
// configuration file belong to the main window and outlive it.
class OnlineStatusView : public QuickView {
    Q_OBJECT
public:
    enum Page { StatusPage = 0, DurationPage = 1, CustomDurationPage = 2 };

    static const QString kAvailable;   // "着信可": clears the status
    static const QString kCustomEntry; // "カスタマ...": the row that opens an editor
    static const QString kSizeName;    // "OnlineStatusView": its keys in the configuration file

    OnlineStatusView(SettingData *settings, QSettings *config, QWidget *parent = nullptr);
    ~OnlineStatusView() override;

    // Starts afresh at page 0 with the active status read from the settings (before each showing).
    void viewWillAppear();
    // The stored size (270 × 480 when none), centred on the mouse pointer.
    void restoreSize();

    // State for the status bar and for tests.
    int page() const { return m_page; }
    CustomStatusLists customLists() const { return m_custom; }
    OnlineStatusListModel *model() const { return m_model; }
    // The "Delete" menu of the last right-click on a row that may be deleted; null before any.
    QMenu *contextMenu() const { return m_menu; }

public Q_SLOTS:
    void slot_didselect_row_at(int Index);
    void slot_didselect_detail_row_at(int Index);
    void slot_popmenu_row_at(int Index, QPoint mousePos);
    void slot_update_custom_name(QString name);
    void slot_update_custom_time(QString time, QString time_unit);
    void slot_ok_click();
    void slot_prev_click();
    void slot_delete_action_triggered();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QStringList allStatusRows() const;
    QStringList allDurationRows() const;
    // The status rows of page 1: the chosen status, or the entry row that holds the name editor.
    QStringList chosenStatusRow() const;
    void refresh();
    void pushState();
    void apply(const QString &status, const QString &duration);
    // Writes the user's names and durations when they changed since the last write.
    void storeCustomLists();
    void openDeleteMenu(const QString &kind, const QString &value, QPoint pos);

    SettingData *m_settings;
    QSettings *m_config;
    OnlineStatusListModel *m_model;
    QMenu *m_menu = nullptr;

    CustomStatusLists m_custom;
    CustomStatusLists m_stored; // what the settings hold
    QStringList m_statusRows;
    QStringList m_durationRows;
    int m_page = StatusPage;
    QString m_selectedStatus;
    QString m_selectedDuration;
    bool m_nameCustomed = false;
    bool m_timeCustomed = false;
    QString m_customName;
    QString m_customTime;
    QString m_customTimeUnit;
    int m_selectedDurationRow = -1;
    bool m_showOKButton = false;
    QString m_activeStatus;
    QString m_activeEnd;
};
