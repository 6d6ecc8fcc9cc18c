#pragma once

#include "api/mainviewhost.h"

#include <QList>
#include <QString>
#include <QStringList>

// Records what the account-server client asks of the main window (tests of SettingData without a
// window).
class MainViewHostDouble : public MainViewHost {
public:
    struct Alert {
        QString message;
        QString url;
        bool forced = false;
    };
    int updateMainViewCalls = 0;
    QList<Alert> alerts;
    QStringList webViewUrls; // openWebView calls: the URL
    QString redirectUri;     // of the last openWebView call
    int showLoginViewCalls = 0;
    int bringToFrontCalls = 0;

    void updateMainView() override { ++updateMainViewCalls; }
    void showVersionAlert(const QString &message, const QString &url, bool forced) override
    {
        alerts.append({message, url, forced});
    }
    void openWebView(const QString &url, const QString &uri) override
    {
        webViewUrls.append(url);
        redirectUri = uri;
    }
    void showLoginView() override { ++showLoginViewCalls; }
    void bringToFront() override { ++bringToFrontCalls; }
};
