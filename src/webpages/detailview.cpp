/*
 * Drives one detail pane's load cycle. loadItem() clears cookies, swaps in a fresh page after a
 * successful one, shows the overlay and sends the request. onLoadFinished() hides the overlay
 * shortly after a success, or asks the page for its text on a failure. onFailedPageText() sorts
 * that text into a network error, an expired login or a generic failure; an expired login leads to
 * slot_handle_unauthorized(), which renews the login and reloads through slot_reload().
 * m_loadSerial ties each delayed hide to its own load.
 */
#include "webpages/detailview.h"

#include "api/settingdata.h"
#include "base/logger.h"
#include "serviceconfig.h"
#include "storage/settingkeys.h"
#include "views/common/emptyerrorview.h"
#include "webpages/detailpageprofile.h"
#include "webpages/mywebenginepage.h"

#include <QGridLayout>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineHttpRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

const QString DetailView::kNetworkErrorText = QStringLiteral(
    "ネットワーク接続がありません。\nWIFI またはネットワークがオンになっているかどうかを確認してください。");

namespace {
// The engine's own error page when the server cannot be reached (typographic apostrophe).
const QString kUnreachablePageText = QStringLiteral("This site can\u2019t be reached");
const char kDarkThemeScript[] = "document.querySelector('body').dataset.theme = 'dark';";
const char kLightThemeScript[] = "document.querySelector('body').dataset.theme = 'light';";
} // namespace

DetailView::DetailView(SettingData *settings, PageLinkTarget *linkTarget, const QString &logTag, QWidget *parent)
    : DetailPane(parent), m_settings(settings), m_logTag(logTag), m_webView(new QWebEngineView(this)),
      m_overlay(new EmptyErrorView(this))
{
    // Done before the first page is created below, since preparing the profile is what starts the
    // web engine.
    DetailPageProfile::prepare(linkTarget);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    m_webView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Replaces the engine's context menu with one that holds only Copy; the menu deletes itself
    // when closed, and Copy acts on whichever page is current when it is clicked.
    connect(m_webView, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        auto *menu = new QMenu(m_webView);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(tr("Copy"), this, [this]() { m_page->triggerAction(QWebEnginePage::Copy); });
        menu->popup(m_webView->mapToGlobal(position));
    });
    usePage(new MyWebEnginePage(m_webView));
    m_webView->setMinimumSize(270, 480);
    m_webView->resize(270, 480);
    connect(m_webView, &QWebEngineView::loadFinished, this, &DetailView::onLoadFinished);

    grid->addWidget(m_webView, 0, 0);
    // Both widgets share cell (0,0); the overlay, added last, lies above the web view while it is
    // shown.
    grid->addWidget(m_overlay, 0, 0);
    connect(m_overlay, &EmptyErrorView::signal_reload, this, &DetailView::slot_reload);
}

void DetailView::usePage(MyWebEnginePage *page)
{
    MyWebEnginePage *old = m_page;
    m_page = page;
    m_webView->setPage(page);
    // Each new page is connected anew, since the connection to the old page ends when that page is
    // deleted.
    connect(page, &MyWebEnginePage::signal_unauthorized, this, &DetailView::slot_handle_unauthorized);
    // Later: this may run inside one of the old page's own notifications.
    if (old)
        old->deleteLater();
}

bool DetailView::isDarkModeEnabled() const
{
    return m_overlay->isDarkModeEnabled();
}

void DetailView::slot_update_ui_appearance(bool bDark)
{
    m_overlay->slot_update_ui_appearance(bDark);
    // Restyles the page already shown in place; new loads carry the theme in their request header
    // instead.
    m_page->runJavaScript(QString::fromLatin1(bDark ? kDarkThemeScript : kLightThemeScript));
}

void DetailView::slot_reload()
{
    loadItem(m_itemId);
}

void DetailView::loadItem(int id)
{
    // Bumping the serial first makes the hide timer of any earlier load do nothing.
    ++m_loadSerial;
    // The profile's cookies are dropped before each load; the login cookie goes in the request
    // header instead.
    m_page->profile()->cookieStore()->deleteAllCookies();
    // Every successful page gets a fresh page object, whose console starts empty.
    if (m_pageUsed) {
        usePage(new MyWebEnginePage(m_webView));
        m_pageUsed = false;
    }
    m_itemId = id;
    // An empty error text with the overlay shown is its busy or empty state; the progress bar is
    // turned on only once a request actually goes out.
    m_overlay->setErrorString(QString());
    m_overlay->show();
    const SettingsMap accounts = m_settings ? m_settings->getAccounts() : SettingsMap();
    if (accounts.value(SettingKeys::accountLogin) != QLatin1String("true"))
        return; // signed out: the empty overlay stays

    const QString server = accounts.value(SettingKeys::serverAddr);
    const QUrl url = pageUrl(server);
    aboutToLoad(url);
    QWebEngineHttpRequest request(url);
    request.setHeader(QByteArrayLiteral("Authorization"), QByteArray(ServiceConfig::kBasicCredential));
    request.setHeader(QByteArrayLiteral("Cookie"), accounts.value(SettingKeys::cookie).toUtf8());
    request.setHeader(QByteArrayLiteral("theme"), isDarkModeEnabled() ? QByteArrayLiteral("dark") : QByteArrayLiteral("light"));
    request.setHeader(QByteArrayLiteral("Origin"), server.toUtf8());
    m_overlay->setShowProgressBar(true);
    m_webView->load(request);
}

void DetailView::onLoadFinished(bool ok)
{
    m_overlay->setShowProgressBar(false);
    // The text callbacks arrive later and may outlive this pane; the guarded pointer makes them do
    // nothing then.
    QPointer<DetailView> self(this);
    if (ok) {
        // The text of a good page is kept so that a later failed navigation which leaves it on
        // screen can be recognized.
        m_page->toPlainText([self](const QString &text) {
            if (self)
                self->m_lastPageText = text;
        });
        const int serial = m_loadSerial;
        // E.g. loads 1 then 2: load 1's timer sees serial 2 and leaves the overlay up for load 2.
        QTimer::singleShot(kOverlayHideDelayMs, this, [this, serial]() {
            if (serial == m_loadSerial)
                m_overlay->hide();
        });
        // Marks this page for replacement at the next loadItem().
        m_pageUsed = true;
        return;
    }
    m_page->toPlainText([self](const QString &text) {
        if (self)
            self->onFailedPageText(text);
    });
}

void DetailView::onFailedPageText(const QString &text)
{
    // A failed navigation away from a good page (a devizo link) leaves that page shown.
    if (!m_lastPageText.isEmpty() && text == m_lastPageText)
        return;
    // A refused certificate also ends on the engine's "can't be reached" page; the network is fine.
    if (text.contains(kUnreachablePageText) && !m_page->certificateRefused()) {
        showError(kNetworkErrorText);
        return;
    }
    // Any other page text is tried as JSON: e.g. {"success":false,"message":"Unauthenticated"}
    // renews the login, while non-JSON text or any other answer falls through to the generic
    // failure.
    const QJsonObject answer = SettingData::parseJsonObject(text.toUtf8());
    const QJsonValue success = answer.value(QStringLiteral("success"));
    if (!answer.isEmpty() && success.isBool() && !success.toBool()
        && answer.value(QStringLiteral("message")).toString() == QLatin1String("Unauthenticated")) {
        writeLog(m_logTag + QStringLiteral(" the cookie is expired"), 1);
        slot_handle_unauthorized();
        return;
    }
    showError(EmptyErrorView::kFailureText);
}

void DetailView::showError(const QString &text)
{
    m_overlay->setErrorString(text);
    m_overlay->show();
}

// Each trigger arms its own pair of timers; a re-login already running is not started again.
void DetailView::slot_handle_unauthorized()
{
    // Both timers start at once, so the reload comes 1800 ms after the renewal is attempted (2000
    // − 200); they belong to this pane and are dropped with it.
    QTimer::singleShot(kReloginDelayMs, this, [this]() {
        if (m_settings && !m_settings->isLoginInProgress())
            m_settings->autoLogin();
    });
    QTimer::singleShot(kReloadDelayMs, this, &DetailView::slot_reload);
}
