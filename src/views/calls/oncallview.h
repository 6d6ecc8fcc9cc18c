#pragma once

#include "sip/callparty.h"
#include "views/common/quickview.h"

#include <QDateTime>
#include <QMap>

class PopupWindow;
class QTimer;
class SettingData;

// The in-call page of the call popup window, from ringing (incoming) or placing (outgoing) until the
// call is released: who is calling through which AI number and scenario, the call state and running
// time, and the mute, keypad, hold, transfer, hang-up and answer buttons. Follows the engine's
// call-update events; acts through the engine's posted requests. Created once by the popup window.
// Keys (the page takes the keyboard when it comes forward): while ringing Enter answers and Escape
// declines; during a call Ctrl+M toggles mute and Ctrl+H hold, and Escape does nothing, so that no
// stray key hangs up. GUI thread.
class OnCallView : public QuickView {
    Q_OBJECT
public:
    explicit OnCallView(PopupWindow *popup, QWidget *parent = nullptr);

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
    void slot_LinphoneCallUpdate(QMap<QString, QString> params);
    void slot_callStateUpdate(QString message);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillCallInformation();
    void closeWithoutCall();
    void showCallParty(const CallParty &party);
    void callUpdate(const QString &call, int state, const QString &specialMessage);
    void setPhoneStatusText(const QString &text);
    void stopCallTimer();
    bool isCurrentCall(const QString &call) const;

    PopupWindow *m_popup;
    SettingData *m_settings;
    QTimer *m_callTimer = nullptr;
    QDateTime m_callStart;
    bool m_callInfoFilled = false;
    bool m_closingForEndedCall = false;
    bool m_callInfoAsked = false; // the engine is resolving the current call's party
    QString m_mainText;
    QString m_sub1Text;
    QString m_sub2Text;
    QString m_sub3Text;
    QString m_statusText;
};
