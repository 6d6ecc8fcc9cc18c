#pragma once

#include "kamailioserver.h"

#include "storage/settingsstore.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class Logger;
class MainWindow;
class PopupWindow;
class QWidget;
class SettingData;
class StandinServer;

// The whole program for the call-screen tests, offscreen on the test thread: a MainWindow on a
// temporary data directory (loopback "linphonerc", a WAV play file for headless media) whose engine
// registers SIP account 1001 at a kamailio of its own. Routes for far ends are added to kamailio()
// before start().
class CallScreenBed {
public:
    static constexpr const char *kUser = "1001";
    static constexpr const char *kPassword = "pw1001";
    static constexpr const char *kAccountName = "受付 一郎";

    CallScreenBed();
    ~CallScreenBed();

    KamailioServer &kamailio() { return m_kamailio; }

    // Starts kamailio and the main window. serverAddr becomes ai_server_addr (empty: a loopback port
    // where nothing listens, so that no request leaves the machine).
    bool start(const QString &serverAddr = QString());
    // Signs in at the stand-in with its demo user (cookie stored), as the login screen does.
    bool signInAt(StandinServer &standin);
    // The main screens signed in at a stand-in of their own: starts the stand-in (its CA trusted), then
    // kamailio and the main window against it with the light theme, signs in and shows the main
    // screens. Null with the reason in error otherwise.
    static std::unique_ptr<CallScreenBed> signedIn(StandinServer &standin, QString *error);
    // Stores the SIP account (1001 at kamailio, or `password`), asks the engine to register again
    // and waits for the registration state `expected` (2 = Ok, 4 = Failed).
    bool registerSip(int expected = 2, const QString &password = QString::fromLatin1(kPassword));

    MainWindow *window() const { return m_window.get(); }
    SettingData *settings() const;
    PopupWindow *popup() const;
    void setAccounts(const SettingsMap &values);
    // Sets the outbound numbers (numbers[i] with scenario names[i]) and the last used one.
    void setOutboundNumbers(const QStringList &numbers, const QStringList &scenarios, const QString &lastUsed);

    // Spins the event loop until the condition holds; false on timeout.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000);
    // Lets queued work of the GUI thread run for this long.
    static void spin(int ms);

    // The settling time before a call screen's shot (screenshots.h): its document draws a change on
    // the next frame.
    static constexpr int kShotSettleMs = 150;
    // The log written so far.
    QString logText() const;

private:
    QTemporaryDir m_dir;
    KamailioServer m_kamailio;
    std::unique_ptr<Logger> m_logger;
    std::unique_ptr<MainWindow> m_window;
};
