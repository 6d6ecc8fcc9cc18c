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
    // Registers the "devizo" scheme (host syntax, secure) with the web engine. Must come before the
    // engine starts, that is before the first profile or page exists: the module's entry does it, once.
    static void registerScheme();
    // " Identifier:<machine id> deviceInfo:desktop-windows ver:1.1.8"
    static QString userAgentSuffix();
    // The default profile, prepared on the first call; target receives the pages' reload requests.
    static QWebEngineProfile *prepare(PageLinkTarget *target);
};
