/*
 * Drives the status picker across three pages held in m_page: the status rows, then one chosen
 * status with the duration rows under it, then the typed duration editor. Each page change
 * rebuilds m_statusRows and m_durationRows. refresh() then refills the list model from them, and
 * pushState() copies the editor flags, texts and tick to the document. A finished choice goes
 * through apply(), which writes or clears the status in the settings store and closes the window.
 * The user's own names and durations live in m_custom and are written only when they differ from
 * m_stored.
 */
#include "views/calls/onlinestatusview.h"

#include "api/settingdata.h"
#include "app/windowsizememory.h"
#include "base/logger.h"
#include "storage/settingkeys.h"
#include "views/calls/onlinestatuslistmodel.h"
#include "views/calls/statusduration.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QMenu>
#include <QSettings>

const QString OnlineStatusView::kAvailable = QStringLiteral("着信可");
const QString OnlineStatusView::kCustomEntry = QStringLiteral("カスタマ...");
const QString OnlineStatusView::kSizeName = QStringLiteral("OnlineStatusView");

namespace {
constexpr int kDefaultWidth = 270;
constexpr int kDefaultHeight = 480;
constexpr int kBuiltinStatusCount = 5;     // status rows 0..4 are built in
constexpr int kFirstCustomDurationRow = 6; // page 1: row 0 is the status, rows 1..5 the built-in durations

const QStringList kBuiltinStatuses{QStringLiteral("着信可"), QStringLiteral("対応中"),
                                   QStringLiteral("会議中"), QStringLiteral("外出中"),
                                   QStringLiteral("休憩中")};
const QStringList kBuiltinDurations{QStringLiteral("30分"), QStringLiteral("1時間"), QStringLiteral("2時間"),
                                    QStringLiteral("4時間"), QStringLiteral("8時間")};
const QString kOneDay = QStringLiteral("1日");
const QString kMinuteUnit = QStringLiteral("分");
const QString kStatusSection = QStringLiteral("ステータス");
const QString kDurationSection = QStringLiteral("時間");
const QString kEndSuffix = QStringLiteral("に終了します");
const QString kEndStoredFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kEndShownFormat = QStringLiteral("MM-dd hh:mm");
const QString kDeleteText = QStringLiteral("Delete");
const QString kStatusKind = QStringLiteral("status");
const QString kTimeKind = QStringLiteral("time");

const QString kLogSetup = QStringLiteral("[OnlineStatusView] setupStatus %1:%2");
const char kLogSelect[] = "<OnlineStatusView> didselect_row_at :";
const char kLogPopMenu[] = "<OnlineStatusView> slot_popmenu_row_at :";
const char kLogCustomTime[] = "<OnlineStatusView> slot_update_custom_time time:";

const QString kGreenDot = QStringLiteral("qrc:/images/brelko/mode_icon8_green_default.png");
const QString kRedDot = QStringLiteral("qrc:/images/brelko/mode_icon8_red_default.png");
const QString kGreyDot = QStringLiteral("qrc:/images/brelko/mode_icon8_grey_default.png");
const QString kCustomizeLight =
    QStringLiteral("qrc:/images/status_light/mode/mode_icon24_customize_default.png");
const QString kCustomizeDark =
    QStringLiteral("qrc:/images/status_dark/mode/mode_icon24_customize_default_dark.png");
const QString kTimeLight = QStringLiteral("qrc:/images/status_light/mode/mode_icon24_time_default.png");
const QString kTimeDark = QStringLiteral("qrc:/images/status_dark/mode/mode_icon24_time_default_dark.png");

// The entry row gets the large customise icon. Other rows get a dot: green for 着信可, red for the
// other built-in statuses and grey for the user's own names, with the same image in both colour
// schemes.
OnlineStatusListModel::Row statusRow(const QString &name, const QString &status)
{
    OnlineStatusListModel::Row row;
    row.name = name;
    row.status = status;
    row.section = kStatusSection;
    if (name == OnlineStatusView::kCustomEntry) {
        row.lightImage = kCustomizeLight;
        row.darkImage = kCustomizeDark;
        row.isBigImage = true;
        return row;
    }
    const QString dot = name == OnlineStatusView::kAvailable ? kGreenDot
                        : kBuiltinStatuses.contains(name)    ? kRedDot
                                                             : kGreyDot;
    row.lightImage = dot;
    row.darkImage = dot;
    return row;
}

// Duration rows always use the large image: the customise icon for the entry row, the clock icon
// otherwise. The tick is set only on the row the caller marks.
OnlineStatusListModel::Row durationRow(const QString &name, bool ticked)
{
    OnlineStatusListModel::Row row;
    row.name = name;
    row.section = kDurationSection;
    row.isCheck = ticked;
    row.isBigImage = true;
    const bool entry = name == OnlineStatusView::kCustomEntry;
    row.lightImage = entry ? kCustomizeLight : kTimeLight;
    row.darkImage = entry ? kCustomizeDark : kTimeDark;
    return row;
}

// "MM-dd hh:mmに終了します" for a stored end; empty when it does not parse (no end is better than a
// sentence without a time).
QString endText(const QString &storedEnd)
{
    const QDateTime end = QDateTime::fromString(storedEnd, kEndStoredFormat);
    return end.isValid() ? end.toString(kEndShownFormat) + kEndSuffix : QString();
}

// A typed duration is confirmed only when it is a positive number of minutes: the account server
// refuses zero, and a refused request would still have added the text to the user's list.
bool isUsableDuration(const QString &digits, const QString &unit)
{
    // An empty field fails before any conversion. Otherwise digits and unit are joined, as the
    // confirmed duration will be, and only a result above zero passes.
    return !digits.isEmpty() && StatusDuration::durationToMinutes(digits + unit).toLongLong() > 0;
}
} // namespace

OnlineStatusView::OnlineStatusView(SettingData *settings, QSettings *config, QWidget *parent)
    : QuickView(parent), m_settings(settings), m_config(config), m_model(new OnlineStatusListModel(this)),
      m_customTimeUnit(kMinuteUnit)
{
    // With no settings store the lists stay empty and nothing is ever written.
    if (m_settings)
        m_custom = CustomStatusLists::load(m_settings->getAccounts());
    // Starting m_stored equal to m_custom means storeCustomLists writes nothing until the user
    // adds or deletes an entry.
    m_stored = m_custom;
    publish(QStringLiteral("myOnlineStatus"), m_model);
    setMinimumSize(kDefaultWidth, kDefaultHeight);
    loadDocument(QStringLiteral("mOnlineStatusView"), QStringLiteral("onlinestatusView.qml"));
    setWindowTitle(tr("ヴァントゥAI"));
    setWindowIcon(QIcon(QStringLiteral(":/images/zezadaradezed.ico")));
    restoreSize();
}

OnlineStatusView::~OnlineStatusView()
{
    storeCustomLists();
}

void OnlineStatusView::restoreSize()
{
    WindowSizeMemory::placeCentred(
        this, WindowSizeMemory::stored(m_config, kSizeName, QSize(kDefaultWidth, kDefaultHeight)),
        QCursor::pos());
}

void OnlineStatusView::closeEvent(QCloseEvent *event)
{
    WindowSizeMemory::store(m_config, kSizeName, size());
    event->accept(); // hides the window; it is kept for the next opening
}

void OnlineStatusView::viewWillAppear()
{
    // Every value from the last showing is reset before the rows are rebuilt, so a half-finished
    // choice (a typed name, a tick, a page) never survives a reopening. pushState sends the
    // cleared editor state before refresh fills the model.
    const SettingsMap accounts = m_settings ? m_settings->getAccounts() : SettingsMap();
    m_activeStatus = accounts.value(SettingKeys::statusName);
    m_activeEnd = accounts.value(SettingKeys::statusEndTime);
    m_page = StatusPage;
    m_model->removeAllRows();
    m_statusRows.clear();
    m_durationRows.clear();
    m_selectedStatus.clear();
    m_selectedDuration.clear();
    m_nameCustomed = false;
    m_timeCustomed = false;
    m_customName.clear();
    m_customTime.clear();
    m_selectedDurationRow = -1;
    m_customTimeUnit = kMinuteUnit;
    m_showOKButton = false;
    setRootProperty("showPrevButton", false);
    pushState();
    m_statusRows = allStatusRows();
    m_durationRows = allDurationRows();
    refresh();
}

QStringList OnlineStatusView::allStatusRows() const
{
    return kBuiltinStatuses + m_custom.names + QStringList{kCustomEntry};
}

QStringList OnlineStatusView::allDurationRows() const
{
    return kBuiltinDurations + m_custom.times + QStringList{kCustomEntry};
}

QStringList OnlineStatusView::chosenStatusRow() const
{
    return {m_nameCustomed ? kCustomEntry : m_selectedStatus};
}

void OnlineStatusView::refresh()
{
    m_model->removeAllRows();
    if (QObject *list = child(QStringLiteral("listView")))
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    // The end sentence appears only on page 0 and only under the active status, never for 着信可.
    const bool showEnd = m_page == StatusPage && m_activeStatus != kAvailable && !m_activeEnd.isEmpty();
    for (const QString &name : std::as_const(m_statusRows))
        m_model->appendRow(
            statusRow(name, showEnd && name == m_activeStatus ? endText(m_activeEnd) : QString()));
    // Page 0 shows only statuses. On pages 1 and 2 the duration rows follow the single status row,
    // so model row n is duration row n - 1.
    if (m_page == StatusPage)
        return;
    for (int i = 0; i < m_durationRows.size(); ++i)
        m_model->appendRow(durationRow(m_durationRows.at(i), i == m_selectedDurationRow));
}

void OnlineStatusView::pushState()
{
    setRootProperty("showOKButton", m_showOKButton);
    setRootProperty("is_name_customed", m_nameCustomed);
    setRootProperty("is_time_customed", m_timeCustomed);
    setRootProperty("time_selectedRow", m_selectedDurationRow);
    setRootProperty("custom_name", m_customName);
    setRootProperty("custom_time", m_customTime);
}

void OnlineStatusView::slot_didselect_row_at(int Index)
{
    qDebug() << kLogSelect << Index;
    // Page 1's status row and every row of page 2 are no choice: the click leaves everything, 完了
    // included (a typed duration stays confirmable).
    if (m_page == CustomDurationPage || (m_page == DurationPage && Index < 1))
        return;
    m_showOKButton = false;
    // On page 0, 着信可 is applied at once with no duration. The entry row opens page 1 with the name
    // editor in place of the statuses, and any other status is applied for one day.
    if (m_page == StatusPage) {
        if (Index < 0 || Index >= m_statusRows.size())
            return;
        const QString status = m_statusRows.at(Index);
        if (status == kAvailable) {
            apply(kAvailable, QString());
        } else if (status == kCustomEntry) {
            m_nameCustomed = true;
            m_statusRows = {kCustomEntry};
            m_page = DurationPage;
            refresh();
        } else {
            apply(status, kOneDay);
        }
    } else {
        // Model row 0 is the chosen status, so a click on model row 3 picks 2時間, the third
        // duration.
        const int durationIndex = Index - 1;
        if (durationIndex >= m_durationRows.size())
            return;
        const QString duration = m_durationRows.at(durationIndex);
        if (duration == kCustomEntry) {
            m_timeCustomed = true;
            m_durationRows = {kCustomEntry};
            m_page = CustomDurationPage;
            refresh();
        } else {
            m_selectedDuration = duration;
            m_selectedDurationRow = durationIndex;
            refresh();
            // After a tick, 完了 is offered at once unless a name is being typed and is still empty.
            m_showOKButton = !m_nameCustomed || !m_customName.isEmpty();
        }
    }
    setRootProperty("showPrevButton", m_page > StatusPage);
    pushState();
}

void OnlineStatusView::slot_didselect_detail_row_at(int Index)
{
    // 詳細設定 on a status row keeps that status alone as page 1's status row, with the duration rows
    // after it. 完了 stays hidden until one is ticked.
    if (m_page != StatusPage || Index < 0 || Index >= m_statusRows.size())
        return;
    m_selectedStatus = m_statusRows.at(Index);
    m_statusRows = {m_selectedStatus};
    m_page = DurationPage;
    refresh();
    m_showOKButton = false;
    setRootProperty("showPrevButton", true);
    pushState();
}

void OnlineStatusView::slot_popmenu_row_at(int Index, QPoint mousePos)
{
    qDebug() << kLogPopMenu << Index;
    if (m_page == StatusPage) {
        // Only the user's own names can be deleted: rows 0..4 are built in and the last row is the
        // entry row.
        if (Index <= kBuiltinStatusCount - 1 || Index >= m_statusRows.size() - 1)
            return;
        const QString name = m_statusRows.at(Index);
        // The status in force until its end stays: deleting it would leave the chip naming a status
        // the picker no longer offers.
        if (m_activeStatus == kAvailable || m_activeStatus != name || m_activeEnd.isEmpty())
            openDeleteMenu(kStatusKind, name, mousePos);
    } else if (m_page == DurationPage) {
        // The upper bound leaves out the entry row, the last duration row. Page 2 gets no menu.
        if (Index < kFirstCustomDurationRow || Index - 1 >= m_durationRows.size() - 1)
            return;
        openDeleteMenu(kTimeKind, m_durationRows.at(Index - 1), mousePos);
    }
}

void OnlineStatusView::openDeleteMenu(const QString &kind, const QString &value, QPoint pos)
{
    // One menu is kept and reused. clear() deletes the previous action the menu owns, and its
    // connection with it, so each Delete triggers the slot once.
    if (!m_menu)
        m_menu = new QMenu(this);
    m_menu->clear();
    QAction *action = m_menu->addAction(kDeleteText);
    // The kind and the text travel with the action, so the slot reads what to delete from its
    // sender rather than from view state.
    action->setData(QStringList{kind, value});
    connect(action, &QAction::triggered, this, &OnlineStatusView::slot_delete_action_triggered);
    m_menu->popup(pos);
}

void OnlineStatusView::slot_delete_action_triggered()
{
    auto *action = qobject_cast<QAction *>(sender());
    const QStringList pair = action ? action->data().toStringList() : QStringList();
    // Anything but a kind and value pair, including a call not made by a menu action, is ignored.
    if (pair.size() != 2)
        return;
    // removeAll drops every copy of the text. An unknown kind removes nothing, but the rows are
    // still rebuilt.
    if (pair.at(0) == kStatusKind)
        m_custom.names.removeAll(pair.at(1));
    else if (pair.at(0) == kTimeKind)
        m_custom.times.removeAll(pair.at(1));
    if (m_page == StatusPage) {
        m_statusRows = allStatusRows();
    } else {
        m_statusRows = chosenStatusRow();
        m_durationRows = allDurationRows();
        // The tick follows the chosen text, which may have moved up or gone.
        m_selectedDurationRow = int(m_durationRows.indexOf(m_selectedDuration));
        if (m_selectedDurationRow < 0 || m_selectedDuration == kCustomEntry) {
            m_selectedDurationRow = -1;
            m_selectedDuration.clear();
            m_showOKButton = false;
        }
        pushState();
    }
    refresh();
    storeCustomLists();
}

void OnlineStatusView::slot_update_custom_name(QString name)
{
    m_customName = name;
    // With a typed duration (page 2) the typed text must convert to positive minutes; otherwise a
    // duration row must be ticked. An empty name always hides 完了.
    m_showOKButton = !name.isEmpty() && (m_timeCustomed ? isUsableDuration(m_customTime, m_customTimeUnit)
                                                        : m_selectedDurationRow >= 0);
    setRootProperty("custom_name", m_customName);
    setRootProperty("showOKButton", m_showOKButton);
}

void OnlineStatusView::slot_update_custom_time(QString time, QString time_unit)
{
    qDebug() << kLogCustomTime << time << " time_unit:" << time_unit;
    m_customTime = time;
    m_customTimeUnit = time_unit;
    // This mirrors the name rule: a usable typed duration, plus a non-empty name when a name is
    // being typed.
    m_showOKButton = isUsableDuration(time, time_unit) && (!m_nameCustomed || !m_customName.isEmpty());
    setRootProperty("custom_time", m_customTime);
    setRootProperty("showOKButton", m_showOKButton);
}

void OnlineStatusView::slot_ok_click()
{
    if (!m_showOKButton)
        return; // 完了 is hidden: nothing complete to send
    const QString status = m_nameCustomed ? m_customName : m_selectedStatus;
    // A typed name joins the user's names only when it is new, so typing 会議中 adds nothing. A typed
    // 45 with 分 becomes 45分 and is likewise kept unless already present.
    if (m_nameCustomed && !kBuiltinStatuses.contains(status) && !m_custom.names.contains(status))
        m_custom.names.append(status);
    const QString duration = m_timeCustomed ? m_customTime + m_customTimeUnit : m_selectedDuration;
    if (m_timeCustomed && !kBuiltinDurations.contains(duration) && !m_custom.times.contains(duration))
        m_custom.times.append(duration);
    storeCustomLists();
    apply(status, duration);
}

void OnlineStatusView::slot_prev_click()
{
    // Going back from page 1 drops the typed name and the tick and lists every status again.
    if (m_page == DurationPage) {
        m_page = StatusPage;
        m_nameCustomed = false;
        m_selectedDurationRow = -1;
        m_selectedDuration.clear();
        m_customName.clear();
        m_statusRows = allStatusRows();
        refresh();
        setRootProperty("showPrevButton", false);
    } else if (m_page == CustomDurationPage) {
        // Going back from page 2 drops the typed time and restores page 1's rows: the chosen
        // status (or the name entry row) and every duration.
        m_page = DurationPage;
        m_timeCustomed = false;
        m_customTime.clear();
        m_statusRows = chosenStatusRow();
        m_durationRows = allDurationRows();
        refresh();
        setRootProperty("showPrevButton", true);
    }
    // Either way, 完了 is hidden again and the cleared editor state is pushed.
    m_showOKButton = false;
    pushState();
}

void OnlineStatusView::apply(const QString &status, const QString &duration)
{
    // 着信可 clears the status. Any other status is set with its duration converted to minutes, e.g.
    // 1日 after a plain status click.
    writeLog(kLogSetup.arg(status, duration));
    if (m_settings) {
        if (status == kAvailable)
            m_settings->clearOnLineStatus();
        else
            m_settings->setOnLineStatus(status, StatusDuration::durationToMinutes(duration));
    }
    // close() runs closeEvent, which stores the window size and hides the window.
    close();
}

void OnlineStatusView::storeCustomLists()
{
    // Comparing with m_stored skips the write when nothing changed since the last one, e.g. after
    // an OK that reused an existing name and duration.
    if (!m_settings || m_custom == m_stored)
        return;
    m_settings->save_accounts(m_custom.toSettings());
    m_stored = m_custom;
}
