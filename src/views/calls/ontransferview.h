#pragma once

#include "sip/callevent.h"
#include "views/common/quickview.h"

#include <QDateTime>

class CallSession;
class CallWindow;
class QTimer;

// The transfer-in-progress page of the call popup window (document ontransferView.qml): the
// consultation call of an attended transfer, with the target's name, organisation and number, its
// state ("転送発信中", then "転送先通話中" or "転送先保留中" with the running time), "キャンセル" (ends the
// consultation call; the held caller is resumed when its release is reported) and "転送" (joins the
// caller with the target). Warns when the held caller hangs up meanwhile, and when the far end refuses
// the transfer or reports its failure (the caller is back; the consultation call stays for the user to
// end). The confirmation of a transfer comes from the main window once the far end reports it done.
//
// Made afresh by the popup window for every consultation call. Shows the call session's consultation
// call and acts through the session; never waits for the engine. GUI thread; the popup window and the
// session outlive the page.
class OnTransferView : public QuickView {
    Q_OBJECT
public:
    // The texts of the page.
    static const QString kCalling;      // "転送発信中"
    static const QString kTalking;      // "転送先通話中"
    static const QString kHeld;         // "転送先保留中"
    static const QString kCallerLeft;   // the warning when the held caller hangs up
    static const QString kTransferFailed; // the warning when the far end refuses or fails the transfer

    OnTransferView(CallWindow *popup, CallSession *session, QWidget *parent = nullptr);

    // Called by the popup window right after creating the page: shows the consultation call (its
    // party arrives after one engine turn).
    void viewWillAppear();
    // The popup window is being closed: stops the time and ends this page's consultation call if it is
    // still up (the held caller stays held). True when a hang-up was posted.
    bool windowClosed();

    QString statusText() const { return m_statusText; }
    QStringList labelTexts() const { return {m_mainText, m_sub1Text, m_sub2Text}; }
    bool hasCallTimer() const { return m_callTimer != nullptr; }

public Q_SLOTS:
    void slot_cancel_click();
    void slot_transfer_click();
    void slot_call_timer();

private:
    void onCallChanged(const CallEvent &event);
    void onTransferFailed();
    void showParty();
    // The consultation call is over: back to the caller (resumed unless 転送 was pressed), once.
    void finish();
    void startCallTimer();
    // The call was answered and has not ended (talking, held either way, being updated).
    static bool isConnected(int state);
    void setStatus(const QString &text);
    void stopCallTimer();
    void showCallerLeftWarning();

    CallWindow *m_popup;
    CallSession *m_session;
    quint64 m_callId = 0; // this page's consultation call
    QTimer *m_callTimer = nullptr;
    QDateTime m_callStart;
    // 転送 was pressed: the caller is being handed over, so the consultation call's end must not
    // resume it.
    bool m_transferRequested = false;
    bool m_finished = false;
    QString m_mainText;
    QString m_sub1Text;
    QString m_sub2Text;
    QString m_statusText;
};
