#include "views/calls/statusbar.h"

#include "api/settingdata.h"
#include "base/logger.h"
#include "platform/screenplacement.h"
#include "session/callsession.h"
#include "storage/settingkeys.h"
#include "views/calls/onlinestatusview.h"

#include <QDebug>
#include <QTimer>

namespace {
const QString kAvailable = QStringLiteral("着信可");
const QStringList kAbsentStatuses{QStringLiteral("対応中"), QStringLiteral("会議中"),
                                  QStringLiteral("外出中"), QStringLiteral("休憩中")};
const QString kEndTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kLogRegistration = QStringLiteral("[StatusBar] slot_registration_state %1");
const char kLogHidePicker[] = "hideOnlineStatusView";
constexpr int kFirstRefreshDelayMs = 200;

// The text of a registration state (LinphoneRegistrationState).
QString registrationText(int state)
{
    switch (state) {
    case 0:
    case 3:
        return QStringLiteral("接続されていません");
    case 1:
        return QStringLiteral("接続中");
    case 2:
        return QStringLiteral("接続済み");
    case 4:
        return QStringLiteral("接続に失敗しました");
    default:
        return QString();
    }
}

// The chip's dot: 0 green (available), 1 red (a built-in absence), 2 grey (a name of the user's, or
// none stored).
int statusMode(const QString &name)
{
    if (name == kAvailable)
        return 0;
    return kAbsentStatuses.contains(name) ? 1 : 2;
}
} // namespace

StatusBar::StatusBar(SettingData *settings, QSettings *config, CallSession *calls, QWidget *parent)
    : QuickView(parent), m_settings(settings), m_calls(calls), m_config(config),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    setFixedHeight(kHeight);
    loadDocument(QStringLiteral("mStatusBar"), QStringLiteral("statusbar.qml"));
    if (m_calls)
        connect(m_calls, &CallSession::registrationChanged, this, &StatusBar::slot_registration_state);
    if (m_settings) {
        connect(m_settings, &SettingData::signal_onlinestatus_update, this,
                &StatusBar::slot_onlinestatus_update);
        slot_onlinestatus_update(); // the stored status, until the server tells another
    }
    // The registration may have been reported before this bar existed: ask for a fresh report.
    QTimer::singleShot(kFirstRefreshDelayMs, this, &StatusBar::slot_refresh_rigister_click);
}

StatusBar::~StatusBar()
{
    // The picker writes the user's names and durations while the settings store still exists.
    delete m_onlineStatusView;
}

void StatusBar::hideOnlineStatusView()
{
    qDebug() << kLogHidePicker;
    if (m_onlineStatusView)
        m_onlineStatusView->hide();
}

void StatusBar::slot_registration_state(int state, QString userId)
{
    writeLog(kLogRegistration.arg(state));
    QString text = registrationText(state);
    if (!userId.isEmpty())
        text = QStringLiteral("%1%2").arg(text, userId);
    setRootProperty("registerString", text);
    setRootProperty("registerMode", state);
}

void StatusBar::slot_refresh_rigister_click()
{
    if (m_calls)
        m_calls->refreshRegisters();
}

void StatusBar::slot_onlinestatus_click()
{
    if (!m_onlineStatusView) {
        m_onlineStatusView = new OnlineStatusView(m_settings, m_config); // sizes and places itself
    } else if (m_onlineStatusView->isVisible()) {
        if (m_onlineStatusView->isMinimized())
            m_onlineStatusView->showNormal();
        m_onlineStatusView->activateWindow();
        m_onlineStatusView->raise();
    } else {
        m_onlineStatusView->restoreSize();
    }
    ScreenPlacement::keepOnScreen(m_onlineStatusView);
    m_onlineStatusView->viewWillAppear();
    m_onlineStatusView->show();
}

void StatusBar::slot_onlinestatus_update()
{
    if (!m_settings)
        return;
    const SettingsMap accounts = m_settings->getAccounts();
    const QString name = accounts.value(SettingKeys::statusName);
    // No name stored (before the first status answer) is shown as it is, with the grey dot. It has
    // no end to check: clearing it at the next minute would wipe a status set elsewhere that this
    // program has not read yet.
    if (name == kAvailable || name.isEmpty()) {
        stopEndTimer();
        m_statusEnd = QDateTime();
    } else {
        // An end that does not parse stays null and counts as passed at the next check.
        m_statusEnd = QDateTime::fromString(accounts.value(SettingKeys::statusEndTime), kEndTimeFormat);
        if (!m_endTimer) {
            m_endTimer = new QTimer(this);
            m_endTimer->setInterval(m_checkIntervalMs);
            connect(m_endTimer, &QTimer::timeout, this, &StatusBar::slot_ontimer_fired);
            m_endTimer->start();
        }
    }
    setRootProperty("statusString", name);
    setRootProperty("statusMode", statusMode(name));
}

void StatusBar::slot_ontimer_fired()
{
    if (m_statusEnd.isValid() && m_statusEnd >= m_clock())
        return;
    stopEndTimer();
    m_statusEnd = QDateTime();
    if (m_settings)
        m_settings->clearOnLineStatus();
}

void StatusBar::stopEndTimer()
{
    delete m_endTimer;
    m_endTimer = nullptr;
}
