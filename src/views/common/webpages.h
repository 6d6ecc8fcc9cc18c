#pragma once

#include <QString>

class DetailPane;
class PageLinkTarget;
class SettingData;
class SignInWebScreen;

// The screens that hold Qt WebEngine: the detail panes of the address book and the call history, and
// the Apple sign-in page. They are built in a module of their own, libvantuai_webpages.so beside the
// executable, which is loaded the first time one of them is wanted: the web engine's libraries keep
// about 20 MiB resident from the moment they are loaded, which a softphone that sits idle all day
// should not pay before a page is opened. The module's code calls back into the program's own
// classes, which the executable exports.
//
// GUI thread.
class WebPages {
public:
    static const char kModuleFile[]; // "libvantuai_webpages.so"
    static const char kEntry[];      // "vantuai_webpages": WebPages *(), the module's factory
    // The text a screen shows when the module cannot be loaded (a damaged installation).
    static const QString kUnavailableText;

    // Where the module is loaded from: beside the executable unless set otherwise (the tests do).
    static void setModuleDirectory(const QString &directory);
    // The module's factory, loading the module on the first call. Null when it cannot be loaded:
    // the reason is logged and given in *error; a later call tries again.
    static WebPages *get(QString *error = nullptr);

    virtual ~WebPages() = default;
    // New panes and screens, without a parent; the caller owns them. linkTarget receives the pages'
    // reload requests and outlives the panes.
    virtual DetailPane *newContactDetail(SettingData *settings, PageLinkTarget *linkTarget) = 0;
    virtual DetailPane *newCallDetail(SettingData *settings, PageLinkTarget *linkTarget) = 0;
    virtual SignInWebScreen *newSignInScreen(SettingData *settings) = 0;
};
