#pragma once

#include "views/common/quickview.h"

class MainFrame;
class MainScreenHost;

// The navigation column of the main screen: address book, history and settings tabs, the logo that
// narrows the column to its icons, and the call button that opens the dialer. Owned by MainFrame,
// whose list switches it triggers. GUI thread.
class ControlView : public QuickView {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 130;
    static constexpr int kNarrowWidth = 60;

    ControlView(MainFrame *frame, MainScreenHost *host, QWidget *parent = nullptr);

    // Marks the tab (0 address book, 1 history, 2 settings) as selected in the document.
    void setSelectedTab(int index);

public Q_SLOTS:
    void slot_minsize_click(bool bMinSize);
    void slot_address_click();
    void slot_history_click();
    void slot_setting_click();
    // Opens the dialer when the line is free; during a call brings the popup window to the front.
    void slot_keypad_click();

private:
    MainFrame *m_frame;
    MainScreenHost *m_host;
};
