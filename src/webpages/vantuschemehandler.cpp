#include "webpages/vantuschemehandler.h"

#include "views/main/pagelinktarget.h"

#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>

const QByteArray VantuSchemeHandler::kScheme = QByteArrayLiteral("devizo");

namespace {
constexpr int kAddressTab = 0;
constexpr int kHistoryTab = 1;
} // namespace

VantuSchemeHandler::VantuSchemeHandler(PageLinkTarget *target, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent), m_target(target)
{
}

// The engine hands over "devizo://reload_contacts/?id=12" (a slash before the query): host and query
// are read as parts, never by comparing the whole text.
VantuSchemeHandler::Request VantuSchemeHandler::read(const QUrl &url, int currentTab)
{
    const QString host = url.host(QUrl::FullyDecoded);
    Request request;
    bool contacts = host == QLatin1String("reload_contacts");
    if (host == QLatin1String("reload_history"))
        request.action = Action::ReloadHistory;
    if (host == QLatin1String("reload_all")) {
        if (currentTab == kAddressTab)
            contacts = true;
        else if (currentTab == kHistoryTab)
            request.action = Action::ReloadHistory;
    }
    if (contacts) {
        request.action = Action::ReloadContacts;
        bool ok = false;
        const int id = QUrlQuery(url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded).toInt(&ok, 10);
        request.contactId = ok ? id : -1;
    }
    return request;
}

void VantuSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const Request request = read(job->requestUrl(), m_target ? m_target->currentTab() : -1);
    job->fail(QWebEngineUrlRequestJob::NoError);
    if (!m_target || request.action == Action::None)
        return;
    // The reload replaces the detail page whose navigation is being served here; it runs after this
    // call has returned to the engine.
    PageLinkTarget *target = m_target;
    QTimer::singleShot(0, this, [target, request]() {
        if (request.action == Action::ReloadHistory)
            target->reloadHistoryFromPage();
        else
            target->reloadContactsFromPage(request.contactId, request.contactId == -1);
    });
}
