#pragma once

#include <QString>

// What the account-server client asks of the main window. The main window implements it; tests use a
// double. Called on the GUI thread only.
class MainViewHost {
public:
    virtual ~MainViewHost() = default;

    // Shows the screen that fits the stored sign-in state (after a refused silent re-login).
    virtual void updateMainView() = 0;
    // The update prompt of the version check; forced: the user cannot decline ("ERROR").
    virtual void showVersionAlert(const QString &message, const QString &url, bool forced) = 0;
    // Single sign-on: the sign-in web screen loading url, which hands the page at redirectUri back;
    // the login screen; the window brought to the front.
    virtual void openWebView(const QString &url, const QString &redirectUri) = 0;
    virtual void showLoginView() = 0;
    virtual void bringToFront() = 0;
};
