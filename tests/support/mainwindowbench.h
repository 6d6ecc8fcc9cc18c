#pragma once

#include "kamailioserver.h"
#include "standinserver.h"
#include "storage/settingsstore.h"

#include <QList>
#include <QObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class Logger;
class MainWindow;

// The real program's main window in the test process, against the local service: kamailio with the
// stand-in's SIP accounts, and the stand-in account server (its CA trusted) handing out that kamailio
// as the SIP server. The data directory is temporary, with a loopback "linphonerc"; the program log is
// written there. Records the engine's registration states. GUI thread; everything is stopped by the
// destructor (the servers by PID).
class MainWindowBench : public QObject {
    Q_OBJECT
public:
    MainWindowBench();
    ~MainWindowBench() override;

    // Starts kamailio and the stand-in; false with the reason in error otherwise. Call once, before
    // openWindow(), from initTestCase (the data directory is process-wide).
    bool startServices(QString *error);

    // Seeds the account settings (ai_server_addr is the stand-in unless given, the version is the
    // program's) and opens the main window. Any earlier window is closed first.
    MainWindow *openWindow(const SettingsMap &accounts = {});
    // startServices() and openWindow() with the terms accepted and the light theme: the window opens
    // on the sign-in screen. False with the reason in error when the services did not start.
    bool startAtSignIn(QString *error);
    void closeWindow();
    MainWindow *window() const { return m_window.get(); }

    StandinServer &standin() { return m_standin; }
    KamailioServer &kamailio() { return m_kamailio; }
    QString dataDir() const;
    QString logDir() const;
    QString logText() const;

    // LinphoneRegistrationState values the engine reported since the window opened.
    QList<int> registrationStates() const { return m_registrations; }
    bool waitForRegistration(int state, int from = 0, int timeoutMs = 15000);
    // Signs in as the stand-in's demo user through the login screen, as a user types it; true once
    // the main screen is up.
    bool signInThroughTheLoginScreen();

    QString account(const QString &key) const;
    void setAccount(const QString &key, const QString &value);

private:
    QTemporaryDir m_dir;
    KamailioServer m_kamailio;
    StandinServer m_standin;
    std::unique_ptr<Logger> m_logger;
    std::unique_ptr<MainWindow> m_window;
    QList<int> m_registrations;
};
