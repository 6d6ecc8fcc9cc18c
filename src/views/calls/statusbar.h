#pragma once

#include "views/common/quickview.h"

#include <QDateTime>

#include <functional>

class OnlineStatusView;
class QSettings;
class QTimer;
class CallSession;
class SettingData;

// The 40-pixel strip at the top of the main screen's right column: the SIP registration state of the
// signed-in account (a click asks the engine to register again) and the online status chip. While a
// timed status is active it checks once a minute whether the status has ended and then clears it on
// the account server. A click on the chip opens the online status picker (created on the first click,
// kept and only hidden afterwards). Created once by MainFrame. GUI thread; the settings store and the
// configuration file belong to the main window and outlive the bar.
class StatusBar : public QuickView {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kEndTimeCheckMs = 60000;

    StatusBar(SettingData *settings, QSettings *config, CallSession *calls, QWidget *parent = nullptr);
    ~StatusBar() override;

    // Hides the online status picker when it is open (at sign-out).
    void hideOnlineStatusView();
    // The picker; null before the first click on the chip.
    OnlineStatusView *onlineStatusView() const { return m_onlineStatusView; }

    // Seams for tests: the clock the end-time check compares with (default: the current local time),
    // and the interval of that check (default one minute; applies to timers started afterwards).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setEndTimeCheckInterval(int ms) { m_checkIntervalMs = ms; }
    bool isEndTimeCheckRunning() const { return m_endTimer != nullptr; }

public Q_SLOTS:
    void slot_refresh_rigister_click();
    void slot_onlinestatus_click();
    void slot_onlinestatus_update();
    void slot_ontimer_fired();
    void slot_registration_state(int state, QString userId);

private:
    void stopEndTimer();

    SettingData *m_settings;
    CallSession *m_calls;
    QSettings *m_config;
    OnlineStatusView *m_onlineStatusView = nullptr; // owned; a top-level window without parent
    QTimer *m_endTimer = nullptr;
    QDateTime m_statusEnd;
    std::function<QDateTime()> m_clock;
    int m_checkIntervalMs = kEndTimeCheckMs;
};
