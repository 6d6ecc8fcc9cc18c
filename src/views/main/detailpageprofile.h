#pragma once

class PageLinkTarget;
class QString;
class QWebEngineProfile;

// The web profile the detail pages share (the default profile): the device suffix on its user agent,
// present once however many detail views exist, and the "devizo" scheme handler. Preparing it is what
// starts the web engine, so it happens when the first detail view is created, not at start-up.
// GUI thread.
class DetailPageProfile {
public:
    // Before the application object exists: registers the "devizo" scheme (host syntax, secure) and
    // the shared graphics contexts the web engine needs. Costs nothing until a page is shown.
    static void prepareProcess();
    // " Identifier:<machine id> deviceInfo:desktop-windows ver:1.1.8"
    static QString userAgentSuffix();
    // The default profile, prepared on the first call; target receives the pages' reload requests.
    static QWebEngineProfile *prepare(PageLinkTarget *target);
};
