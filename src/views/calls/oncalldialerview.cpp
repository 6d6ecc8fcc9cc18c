#include "views/calls/oncalldialerview.h"

#include "app/mainwindow.h"
#include "app/popupwindow.h"
#include "base/logger.h"
#include "sip/sipphone.h"
#include "views/calls/keypadkey.h"

namespace {
const QString kLogViewWillAppear = QStringLiteral("[OnCallDialerView] viewWillAppear");
constexpr int kDeclined = 3; // LinphoneReasonDeclined
} // namespace

OnCallDialerView::OnCallDialerView(PopupWindow *popup, QWidget *parent) : QuickView(parent), m_popup(popup)
{
    loadDocument(QStringLiteral("mOnCallDialerView"), QStringLiteral("oncalldialerView.qml"));
}

void OnCallDialerView::viewWillAppear()
{
    writeLog(kLogViewWillAppear);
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
    KeypadKey::press(m_popup, Index);
}

void OnCallDialerView::slot_hangupbutton_click()
{
    if (g_SipPhone)
        g_SipPhone->requestHangup(kDeclined);
}

void OnCallDialerView::slot_nondisplaybutton_click()
{
    if (MainWindow *window = MainWindow::instance())
        window->change_to_onCallView(false);
}
