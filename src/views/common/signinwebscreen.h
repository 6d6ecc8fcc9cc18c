#pragma once

#include "views/common/quickview.h"

// The sign-in web screen of a provider whose sign-in runs in an embedded browser (Apple), made by the
// web pages module (WebPages). The main window knows it only through this interface. GUI thread.
class SignInWebScreen : public QuickView {
    Q_OBJECT
public:
    using QuickView::QuickView;

    // Shows url; the page that loads at exactly redirectUri ends the sign-in.
    virtual void open(const QString &url, const QString &redirectUri) = 0;
};
