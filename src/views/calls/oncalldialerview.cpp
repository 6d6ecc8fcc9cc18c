/*
 * Runs the keypad page shown during a call. Key presses go through KeypadKey, and hang-up goes to
 * the session. The hide button returns to the popup's in-call page. Header labels and status are
 * pushed in from outside through setCallInformation and setStatus.
 */
#include "views/calls/oncalldialerview.h"

#include "base/logger.h"
#include "views/calls/callwindow.h"
#include "session/callsession.h"
#include "views/calls/keypadkey.h"

namespace {
const QString kLogViewWillAppear = QStringLiteral("[OnCallDialerView] viewWillAppear");
} // namespace

OnCallDialerView::OnCallDialerView(CallWindow *popup, CallSession *session, QWidget *parent)
    : QuickView(parent), m_popup(popup), m_session(session)
{
    loadDocument(QStringLiteral("mOnCallDialerView"), QStringLiteral("oncalldialerView.qml"));
}

void OnCallDialerView::viewWillAppear()
{
    writeLog(kLogViewWillAppear);
    // Only the keyed digits are cleared; the header labels and status keep their last values until
    // pushed again.
    setRootProperty("numberString", QString());
}

void OnCallDialerView::setCallInformation(const QString &mainText, const QString &sub1Text, const QString &sub2Text,
                                          const QString &sub3Text)
{
    setRootProperty("mainLabel", mainText);
    setRootProperty("sub1Label", sub1Text);
    setRootProperty("sub2Label", sub2Text);
    setRootProperty("sub3Label", sub3Text);
}

void OnCallDialerView::setStatus(const QString &status)
{
    setRootProperty("callStatus", status);
}

void OnCallDialerView::slot_playPadButtonSound(int Index)
{
    KeypadKey::press(m_popup, m_session, Index);
}

void OnCallDialerView::slot_hangupbutton_click()
{
    // With no session this does nothing; the page itself is left as it is.
    if (m_session)
        m_session->hangUp();
}

void OnCallDialerView::slot_nondisplaybutton_click()
{
    // This only switches pages back; the call goes on.
    if (m_popup)
        m_popup->showOnCallView();
}
