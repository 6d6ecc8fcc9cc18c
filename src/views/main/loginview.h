#pragma once

#include "views/common/quickview.h"
#include "views/main/mainscreencontext.h"
#include "views/main/serverlist.h"

#include <QDateTime>
#include <QMap>
#include <functional>

class Directory;
class SettingData;
class ServerListModel;

// The sign-in screen (document loginView.qml): e-mail and password sign-in, the Google, Apple and
// Microsoft buttons, the login result, and the hidden server selector (30 clicks on the logo within
// 16 seconds of a click on the title) with which the user chooses, adds and deletes account servers.
// On a successful sign-in the SIP account is registered and the main window shows the main frame.
//
// Sign-in pending is set when this screen starts a sign-in and cleared by its result, a cancel or
// the alert's cancel button; results that arrive while it is clear are ignored. GUI thread.
class LoginView : public QuickView {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit LoginView(const MainScreenContext &context, QWidget *parent = nullptr);
    ~LoginView() override;

    // Called each time the main window shows the screen: the e-mail of a manual sign-in, the server
    // label and the selector rows.
    void viewWillAppear();

    bool isSigninPending() const { return m_signinPending; }
    bool isDeleteMode() const { return m_deleteMode; }
    ServerList::Entries servers() const { return m_servers; }
    // The time the hidden selector counts with; tests give a clock of their own.
    void setClock(Clock clock) { m_now = std::move(clock); }

public Q_SLOTS:
    void slot_update_ui_appearance(bool bDark) override;
    void slot_loginbutton_click();
    void slot_login_result(QMap<QString, QString> userInfo);
    void slot_login_cancel();
    void slot_googlebutton_click();
    void slot_applebutton_click();
    void slot_microsoftbutton_click();
    void slot_alert_cancel_click();
    void slot_logoLabel_click();
    void slot_logoImage_click();
    void slot_didselect_server(QString name, QString address);

private:
    void updateServerLabel(const QString &address);
    void rebuildServerRows();
    void saveServerList();
    void addServer();

    MainScreenContext m_context;
    bool m_signinPending = false;
    QDateTime m_logoReferenceTime;
    int m_logoClickCount = 0;
    ServerList::Entries m_servers;
    bool m_deleteMode = false;
    ServerListModel *m_serverModel;
    Clock m_now;
};
