#pragma once

#include "views/common/quickview.h"

class CallSession;
class CallWindow;

// The keypad page of the call popup window during a call: the in-call header, the digits keyed so
// far, a keypad whose keys play their tone and go to the far end, hang-up, and "非表示" back to the
// in-call page. Created by the popup window the first time the keypad is asked for. GUI thread.
class OnCallDialerView : public QuickView {
    Q_OBJECT
public:
    OnCallDialerView(CallWindow *popup, CallSession *session, QWidget *parent = nullptr);

    // Each time the page is brought forward again: the keyed digits are forgotten.
    void viewWillAppear();
    // The in-call page's texts.
    void setCallInformation(const QString &mainText, const QString &sub1Text, const QString &sub2Text,
                            const QString &sub3Text);
    void setStatus(const QString &status);

public Q_SLOTS:
    void slot_playPadButtonSound(int Index);
    void slot_hangupbutton_click();
    void slot_nondisplaybutton_click();

private:
    CallWindow *m_popup;
    CallSession *m_session;
};
