#pragma once

#include "views/common/quickview.h"

#include <QMap>

// The sign-in screen: e-mail and password sign-in against the account server; on success the SIP
// account is registered and the main window shows the main frame. GUI thread.
class LoginView : public QuickView {
    Q_OBJECT
public:
    explicit LoginView(QWidget *parent = nullptr);

    // Called each time the main window shows the screen: fills the e-mail of a manual sign-in.
    void viewWillAppear();
    bool isSigninPending() const { return m_signinPending; }

public Q_SLOTS:
    void slot_loginbutton_click();
    void slot_login_result(QMap<QString, QString> userInfo);
    void slot_login_cancel();

private:
    void warn(const QString &text);

    bool m_signinPending = false;
};
