#pragma once

#include <QString>
#include <QUrl>

#include "views/main/detailpane.h"

class EmptyErrorView;
class MyWebEnginePage;
class PageLinkTarget;
class QWebEngineView;
class SettingData;

// The right pane's web page of one item (a contact or a call), rendered by the account server and
// signed with the stored login cookie, the fixed Basic credential, the wanted theme and the server as
// Origin. The busy/error overlay lies over the web view in the same grid cell. A page reporting an
// expired login (the "Unauthenticated" answer, or "Unauthorized" on its console) renews the login
// silently and loads again two seconds later.
//
// AddressDetailView and HistoryDetailView differ only in the URL of an item and their log lines.
// GUI thread; the page text arrives asynchronously from the web engine, timers are single-shot timers
// on this object. The settings store and the link target belong to the main window and outlive it.
class DetailView : public DetailPane {
    Q_OBJECT
public:
    // The texts the pane shows on a failed load.
    static const QString kNetworkErrorText;

    // Delays of the pane: the overlay's hiding after a good page, and the renewal's two steps.
    static constexpr int kOverlayHideDelayMs = 200;
    static constexpr int kReloginDelayMs = 200;
    static constexpr int kReloadDelayMs = 2000;

    int itemId() const { return m_itemId; }
    QWebEngineView *webView() const { return m_webView; }
    MyWebEnginePage *page() const { return m_page; }
    EmptyErrorView *overlay() const { return m_overlay; }
    bool isDarkModeEnabled() const;

public Q_SLOTS:
    void slot_update_ui_appearance(bool bDark) override;
    // Loads the stored item again (the overlay's retry button, the renewal).
    void slot_reload();
    void slot_handle_unauthorized();

protected:
    DetailView(SettingData *settings, PageLinkTarget *linkTarget, const QString &logTag, QWidget *parent);

    // Loads item id (the family's load operations store their own arguments first).
    void loadItem(int id);
    // The page of the stored item on the server (a host, maybe with a port).
    virtual QUrl pageUrl(const QString &server) const = 0;
    virtual void aboutToLoad(const QUrl &url) { Q_UNUSED(url) }

private:
    void usePage(MyWebEnginePage *page);
    void onLoadFinished(bool ok);
    void onFailedPageText(const QString &text);
    void showError(const QString &text);

    SettingData *m_settings;
    QString m_logTag;
    QWebEngineView *m_webView;
    MyWebEnginePage *m_page = nullptr;
    EmptyErrorView *m_overlay;
    int m_itemId = -1;
    QString m_lastPageText;
    bool m_pageUsed = false;
    // Counts loads, so that the delayed hiding of the overlay belongs to the load that succeeded.
    int m_loadSerial = 0;
};
