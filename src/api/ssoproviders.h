#pragma once

#include <QString>
#include <QUrl>

// What the sign-on flows configure per identity provider: the endpoints (from the deployment
// configuration, with VANTUAI_SSO_BASE applied), client id and secret, scope and redirect URI.
// Plain values, read on the GUI thread when a sign-in starts.
struct SsoProvider {
    QString name; // "Google", "Microsoft", "Apple": the login result's type
    QUrl authorizationUrl;
    QUrl tokenUrl;
    QUrl profileUrl; // empty for Apple (the e-mail comes with the ID token)
    QString clientId;
    QString clientSecret; // empty for Apple: the version check delivers it (appleClientSecret)
    QString scope;
    QString redirectUri; // empty for Apple: the account server's callback page

    static SsoProvider google();
    static SsoProvider microsoft();
    static SsoProvider apple();

    // The environment variable whose value (scheme://host:port) replaces scheme, host and port of
    // every endpoint; the paths and queries stay.
    static QString baseVariable() { return QStringLiteral("VANTUAI_SSO_BASE"); }
    // configured with scheme, host and port taken from base when base is a valid URL with a host.
    static QUrl withBase(const QUrl &configured, const QString &base);
};
