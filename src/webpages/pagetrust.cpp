#include "webpages/pagetrust.h"

#include "base/logger.h"

#include <QSslError>
#include <QWebEngineCertificateError>

bool PageTrust::chainIsTrusted(const QList<QSslCertificate> &chain, const QString &host)
{
    if (chain.isEmpty() || host.isEmpty())
        return false;
    QList<QSslCertificate> toVerify = chain;
    // A root sent along is not taken on its word: roots are looked up among the trusted ones.
    if (toVerify.size() > 1 && toVerify.last().isSelfSigned())
        toVerify.removeLast();
    return QSslCertificate::verify(toVerify, host).isEmpty();
}

bool PageTrust::decide(const QWebEngineCertificateError &error)
{
    QWebEngineCertificateError answer = error; // shares the engine's pending decision
    const QString host = error.url().host();
    if (chainIsTrusted(error.certificateChain(), host)) {
        answer.acceptCertificate();
        return true;
    }
    writeLog(QStringLiteral("[PageTrust] refused the certificate of %1: %2").arg(host, error.description()), 2);
    answer.rejectCertificate();
    return false;
}
