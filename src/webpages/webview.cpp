#include "webpages/webview.h"

#include "api/settingdata.h"
#include "base/logger.h"
#include "webpages/pagetrust.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEngineCertificateError>

namespace {
// After cancel the empty page loads first; then the login screen comes back.
constexpr int kCancelDelayMs = 200;

void log(const QString &text)
{
    writeLog(text, 1);
}
} // namespace

WebView::WebView(SettingData *settings, QWidget *parent) : SignInWebScreen(parent), m_settings(settings)
{
    loadDocument(QStringLiteral("mWebView"), QStringLiteral("webView.qml"));
}

void WebView::open(const QString &url, const QString &redirectUri)
{
    Q_EMIT signal_update_weburl(url);
    setRootProperty("redirectURI", redirectUri);
    log(QStringLiteral("[WebView] setProperty redirectURI : ") + redirectUri);
}

QString WebView::codeFromPage(const QString &content)
{
    static const QRegularExpression pattern(QStringLiteral("<code>(.*?)</code>"));
    const QRegularExpressionMatch match = pattern.match(content);
    if (!match.hasMatch()) {
        qDebug() << "Pattern not found in the input string.";
        return QString();
    }
    return match.captured(1);
}

bool WebView::decideCertificate(const QVariant &error)
{
    if (error.metaType() != QMetaType::fromType<QWebEngineCertificateError>())
        return false; // the engine then refuses it
    return PageTrust::decide(*static_cast<const QWebEngineCertificateError *>(error.constData()));
}

void WebView::slot_handle_redirecturl(QString url, QString content)
{
    Q_UNUSED(url)
    log(QStringLiteral("[WebView] slot_handle_redirecturl"));
    // An empty code still goes on: the provider refuses it and the sign-in reports that.
    if (m_settings)
        m_settings->handleAppleSignin(codeFromPage(content));
}

void WebView::slot_cancel_click()
{
    Q_EMIT signal_update_weburl(QString());
    QTimer::singleShot(kCancelDelayMs, this, [this]() {
        if (m_settings)
            m_settings->handleAppleSigninCancel();
    });
}

void WebView::slot_log_from_qml(QString message)
{
    log(QStringLiteral("[WebView] logFromQML : ") + message);
}
