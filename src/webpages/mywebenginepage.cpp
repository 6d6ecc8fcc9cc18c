#include "webpages/mywebenginepage.h"

#include "webpages/pagetrust.h"

#include <QDebug>
#include <QWebEngineCertificateError>

MyWebEnginePage::MyWebEnginePage(QObject *parent) : QWebEnginePage(parent)
{
    connect(this, &QWebEnginePage::loadStarted, this, [this]() { m_certificateRefused = false; });
    connect(this, &QWebEnginePage::certificateError, this, [this](const QWebEngineCertificateError &error) {
        if (!PageTrust::decide(error))
            m_certificateRefused = true;
    });
}

void MyWebEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                               int lineNumber, const QString &sourceID)
{
    const char *name = "Info";
    if (level == WarningMessageLevel)
        name = "Warning";
    else if (level == ErrorMessageLevel)
        name = "Error";
    qDebug().noquote() << QStringLiteral("[%1] JavaScript Console Message:").arg(QLatin1String(name)) << message
                       << "Source:" << sourceID << "Line:" << lineNumber;
    if (message.contains(QLatin1String("Unauthorized"), Qt::CaseInsensitive))
        Q_EMIT signal_unauthorized();
}
