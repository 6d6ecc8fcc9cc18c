#pragma once

#include "views/common/quickview.h"
#include "views/main/mainscreencontext.h"

class MainFrame;
class SettingData;

// The settings menu of the main screen's left pane (document settingView.qml): the signed-in
// account, sign-out, the about, terms and media pages (shown in the right pane), the switch that
// starts the program at login (Autostart), the debug switch that turns the SIP core's log on or off,
// and the exit row (the tray menu's 終了). GUI thread.
class SettingView : public QuickView {
    Q_OBJECT
public:
    SettingView(const MainScreenContext &context, MainFrame *frame, QWidget *parent = nullptr);

    // Called by MainFrame when the settings list is shown: the account row and the two switches.
    void viewWillAppear();

public Q_SLOTS:
    void slot_update_ui_appearance(bool bDark) override;
    void slot_account_click();
    void slot_logoutbutton_click();
    void slot_aboutbutton_click();
    void slot_termsbutton_click();
    void slot_mediasetting_click();
    void slot_debugbutton_click(bool cehcked);
    // Writes or removes the autostart entry; the switch then shows what is on disk.
    void slot_autostart_click(bool checked);
    void slot_exit_click();

private:
    MainScreenContext m_context;
    MainFrame *m_frame;
};
