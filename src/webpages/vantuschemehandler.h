#pragma once

#include <QWebEngineUrlSchemeHandler>

class PageLinkTarget;

// The "devizo" scheme through which the account server's pages talk back, e.g. after a contact was
// saved: devizo://reload_history, devizo://reload_contacts/?id=12, devizo://reload_all. Every request
// is ended at once without content; the page stays as it was.
//
// Lives on the GUI thread (the web engine calls requestStarted there). The target outlives the
// handler's use: the main window owns the screens whose pages can navigate here.
class VantuSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static const QByteArray kScheme; // "devizo"

    explicit VantuSchemeHandler(PageLinkTarget *target, QObject *parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // What a devizo URL asks for, as the handler reads it; kept apart for the tests.
    enum class Action { None, ReloadHistory, ReloadContacts };
    struct Request {
        Action action = Action::None;
        int contactId = -1;
    };
    static Request read(const QUrl &url, int currentTab);

private:
    PageLinkTarget *m_target;
};
