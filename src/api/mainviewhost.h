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
};
