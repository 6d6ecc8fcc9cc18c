#pragma once

#include "sip/callevent.h"
#include "views/common/quickview.h"

#include <QDateTime>

class CallSession;
class CallWindow;
class QTimer;
class SettingData;

// The in-call page of the call popup window, from ringing (incoming) or placing (outgoing) until the
// call is released: who is calling through which AI number and scenario, the call state and running
// time, and the mute, keypad, hold, transfer, hang-up and answer buttons. Shows the call session's
// current call and acts through the session's commands. Created once by the popup window.
// Keys (the page takes the keyboard when it comes forward): while ringing Enter answers and Escape
// declines; during a call Ctrl+M toggles mute and Ctrl+H hold, and Escape does nothing, so that no
// stray key hangs up. GUI thread.
class OnCallView : public QuickView {
    Q_OBJECT
public:
    OnCallView(CallWindow *popup, CallSession *session, SettingData *settings, QWidget *parent = nullptr);

    // The popup window calls it 50 ms after bringing this page forward: fills the call information
    // afresh.
    void viewWillAppear();
    // The popup window is being closed: empties the page, stops the timer and ends (or declines) the
    // call, unless endCall is false (the transfer page already ended the consultation call).
    void windowClosed(bool endCall = true);

    // What the page shows, for the keypad page: the four label texts and the status text.
    QStringList labelTexts() const { return {m_mainText, m_sub1Text, m_sub2Text, m_sub3Text}; }
    QString statusText() const { return m_statusText; }
    bool hasCallTimer() const { return m_callTimer != nullptr; }

public Q_SLOTS:
    void slot_micbutton_click();
    void slot_padbutton_click();
    void slot_pausebutton_click();
    void slot_transferbutton_click();
    void slot_hangupbutton_click();
    void slot_answerbutton_click();
    void slot_call_timer();
    void slot_callStateUpdate(QString message);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onCallChanged(const CallEvent &event);
    void fillCallInformation();
    void closeWithoutCall();
    void showCallParty();
    void callUpdate(int state);
    void closeForEndedCall();
    void setPhoneStatusText(const QString &text);
    void stopCallTimer();

    CallWindow *m_popup;
    CallSession *m_session;
    SettingData *m_settings;
    QTimer *m_callTimer = nullptr;
    QDateTime m_callStart;
    bool m_callInfoFilled = false;
    bool m_closingForEndedCall = false;
    QString m_mainText;
    QString m_sub1Text;
    QString m_sub2Text;
    QString m_sub3Text;
    QString m_statusText;
};
