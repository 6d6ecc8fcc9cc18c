/*
 * Sizes the navigation column and routes its tab clicks to the frame and its call button to the
 * host. The frame pointer is used without a null check, so it must be set and outlive the view.
 */
#include "views/main/controlview.h"

#include "views/main/mainscreenhost.h"
#include "views/main/mainframe.h"

ControlView::ControlView(MainFrame *frame, MainScreenHost *host, QWidget *parent)
    : QuickView(parent), m_frame(frame), m_host(host)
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
    // Switches between the 130 and 60 pixel widths.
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
    if (m_host)
        m_host->openKeypad();
}
