#pragma once

class QSize;

// What the main window's screens may ask of the window that holds them: show the screen that fits
// the sign-in state, sign out, bring up the call window's keypad, tell the call window that the
// user chose other sound devices. The main window implements it and passes it to its screens through
// their constructors. GUI thread.
class MainScreenHost {
public:
    virtual void updateMainView() = 0;
    // Forgets the sign-in (the screen shown next is the login screen's).
    virtual void clearLogin() = 0;
    // The call window with its keypad, or brought to the front while a call is up.
    virtual void openKeypad() = 0;
    // The user chose other sound devices: the call window plays on them from now on.
    virtual void audioDevicesChosen() = 0;
    virtual void bringToFront() = 0;
    virtual void showLoginView() = 0;
    // The exit confirmation, as the tray menu's 終了 asks it (the settings screen's row of the same
    // name: on a desktop without a tray it is the window's own way out besides its context menu).
    virtual void requestExit() = 0;

protected:
    ~MainScreenHost() = default;
};
