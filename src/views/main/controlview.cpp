#include "views/main/controlview.h"

#include "app/mainwindow.h"
#include "sip/sipphone.h"
#include "views/main/mainframe.h"

ControlView::ControlView(MainFrame *frame, QWidget *parent) : QuickView(parent), m_frame(frame)
{
    setFixedWidth(kWideWidth);
    loadDocument(QStringLiteral("mControlView"), QStringLiteral("controlview.qml"));
}

void ControlView::setSelectedTab(int index)
{
    setRootProperty("selectIdx", index);
}

void ControlView::slot_minsize_click(bool bMinSize)
{
    setFixedWidth(bMinSize ? kNarrowWidth : kWideWidth);
}

void ControlView::slot_address_click()
{
    m_frame->showAddressList();
}

void ControlView::slot_history_click()
{
    m_frame->showHistoryList();
}

void ControlView::slot_setting_click()
{
    m_frame->showSettingList();
}

void ControlView::slot_keypad_click()
{
    MainWindow *window = MainWindow::instance();
    if (!window)
        return;
    if (SipPhone::instance()->isIdle())
        window->change_to_dialerView();
    else
        window->bring_PopupWindow_toTop();
}
