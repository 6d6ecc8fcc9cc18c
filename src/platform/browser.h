#pragma once

#include <QUrl>
#include <functional>

// Opens a URL in the system's web browser (sign-in pages, provider pages). GUI thread.
// Tests replace the opener to see the URL without starting a browser.
class Browser {
public:
    using Opener = std::function<bool(const QUrl &)>;
    static bool openUrl(const QUrl &url);
    static void setOpener(Opener opener); // empty: the system browser again
};
