#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

class QWebEngineCertificateError;

// The detail pages trust exactly what the program's own requests trust: the system roots plus the
// extra CA files (data/ca.pem, --extra-ca, VANTUAI_EXTRA_CA), all held by the default TLS
// configuration. The web engine keeps its own trust store, so a server certificate it does not know
// reaches us as a certificate error with the server's chain; the error is accepted only when that
// chain verifies against our roots for the page's host, and refused otherwise. GUI thread.
class PageTrust {
public:
    // Whether chain (server certificate first) verifies against the default configuration's roots
    // for host.
    static bool chainIsTrusted(const QList<QSslCertificate> &chain, const QString &host);
    // Accepts or refuses the error accordingly; returns whether it was accepted.
    static bool decide(const QWebEngineCertificateError &error);
};
