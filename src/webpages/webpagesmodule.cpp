#include "views/common/webpages.h"
#include "webpages/addressdetailview.h"
#include "webpages/detailpageprofile.h"
#include "webpages/historydetailview.h"
#include "webpages/webview.h"

// The module's factory (see WebPages): the program resolves vantuai_webpages() after loading the
// module and keeps the object until the process ends. GUI thread.
namespace {
class WebPagesModule : public WebPages {
public:
    DetailPane *newContactDetail(SettingData *settings, PageLinkTarget *linkTarget) override
    {
        return new AddressDetailView(settings, linkTarget);
    }
    DetailPane *newCallDetail(SettingData *settings, PageLinkTarget *linkTarget) override
    {
        return new HistoryDetailView(settings, linkTarget);
    }
    SignInWebScreen *newSignInScreen(SettingData *settings) override { return new WebView(settings); }
};
} // namespace

extern "C" Q_DECL_EXPORT WebPages *vantuai_webpages()
{
    // The scheme must be known before the web engine starts, which the first pane or screen does.
    DetailPageProfile::registerScheme();
    static WebPagesModule pages;
    return &pages;
}
