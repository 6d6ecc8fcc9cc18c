#pragma once

class OnCallDialerView;
class QWidget;

// What a call page may ask of the window that holds it (the call popup window): bring another page
// forward, close or pin the window, play its sounds. The pages get it through their constructors and
// never reach the window's owner. GUI thread.
class CallWindow {
public:
    // The page in front, and whether the window is on screen.
    virtual QWidget *currentPage() const = 0;
    virtual bool isShown() const = 0;
    virtual void showOnCallView() = 0;
    virtual void showOnCallDialer() = 0;
    virtual void showTransferAddressView() = 0;
    // The in-call keypad page once made; null before.
    virtual OnCallDialerView *onCallDialerView() const = 0;
    // Closes the window (its close step ends what its pages still hold).
    virtual void closeWindow() = 0;
    virtual void setStayOnTop(bool on) = 0;
    // The key tone of keypad index 0-11 (digits 1-9, "*", "0", "#").
    virtual void playKeyToneOf(int index) = 0;
    // Stops the hold tone or ringback (the user is about to talk or leave).
    virtual void stopLoopingSound() = 0;
    // The in-call page reads the call's mute and hold state again after delayMs (a resume is under way).
    virtual void refreshOnCallView(int delayMs) = 0;

protected:
    ~CallWindow() = default;
};
