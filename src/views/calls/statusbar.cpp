#include "views/calls/statusbar.h"

#include "api/settingdata.h"
#include "app/logger.h"
#include "app/mainwindow.h"
#include "sip/sipphone.h"
#include "storage/settingkeys.h"

#include <QDebug>
#include <QTimer>

namespace {
const QString kAvailable = QStringLiteral("着信可");
const QStringList kAbsentStatuses{QStringLiteral("対応中"), QStringLiteral("会議中"), QStringLiteral("外出中"),
                                  QStringLiteral("休憩中")};
const QString kEndTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kLogRegistration = QStringLiteral("[StatusBar] slot_registration_state %1");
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

// The chip's dot: 0 green (available), 1 red (a built-in absence), 2 grey (a name of the user's).
int statusMode(const QString &name)
{
    if (name == kAvailable)
        return 0;
    return kAbsentStatuses.contains(name) ? 1 : 2;
}
} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QuickView(parent), m_settings(MainWindow::instance() ? MainWindow::instance()->settingData() : nullptr),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    setFixedHeight(kHeight);
    loadDocument(QStringLiteral("mStatusBar"), QStringLiteral("statusbar.qml"));
    if (g_SipPhone)
        connect(g_SipPhone, &SipPhone::signal_registration_state, this, &StatusBar::slot_registration_state);
    if (m_settings) {
        connect(m_settings, &SettingData::signal_onlinestatus_update, this, &StatusBar::slot_onlinestatus_update);
        slot_onlinestatus_update(); // the stored status, until the server tells another
    }
    // The registration may have been reported before this bar existed: ask for a fresh report.
    QTimer::singleShot(kFirstRefreshDelayMs, this, &StatusBar::slot_refresh_rigister_click);
}

void StatusBar::hideOnlineStatusView()
{
    // The online status picker is not part of this build yet: there is nothing to hide.
    qDebug() << "hideOnlineStatusView";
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
    if (g_SipPhone && g_SipPhone->defaultAccount())
        g_SipPhone->refreshRegisters();
}

void StatusBar::slot_onlinestatus_click()
{
    // The online status picker is not part of this build yet: a click does nothing.
}

void StatusBar::slot_onlinestatus_update()
{
    if (!m_settings)
        return;
    const SettingsMap accounts = m_settings->getAccounts();
    // Before the first status answer nothing is stored: that is no absence either.
    QString name = accounts.value(SettingKeys::statusName);
    if (name.isEmpty())
        name = kAvailable;
    if (name == kAvailable) {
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
