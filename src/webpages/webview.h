#pragma once

#include "views/common/signinwebscreen.h"

#include <QString>
#include <QVariant>

class SettingData;

// The sign-in web screen (document webView.qml) of Apple sign-in: an embedded browser that shows the
// provider's page; when a page at exactly the redirect URI (the account server's callback page) has
// loaded, the page's markup comes here and the code between "<code>" and "</code>" goes to the
// settings store's handleAppleSignin. The cancel icon returns to the login screen.
//
// The account server's certificate is checked against the program's own roots (PageTrust), as for
// the detail pages. GUI thread; created on demand by the main window and kept.
class WebView : public SignInWebScreen {
    Q_OBJECT
public:
    explicit WebView(SettingData *settings, QWidget *parent = nullptr);

    void open(const QString &url, const QString &redirectUri) override;

    // The code in a callback page's markup; empty when there is none.
    static QString codeFromPage(const QString &content);

    // For the document: whether a certificate error may be accepted (the chain verifies against the
    // program's roots for the page's host); accepts or refuses it.
    Q_INVOKABLE bool decideCertificate(const QVariant &error);

Q_SIGNALS:
    void signal_update_weburl(QString newUrl);

public Q_SLOTS:
    void slot_handle_redirecturl(QString url, QString content);
    void slot_cancel_click();
    void slot_log_from_qml(QString message);

private:
    SettingData *m_settings;
};
