/*
 * Routes URL opening through a replaceable function kept in a function-local static, and uses the
 * desktop's URL handler while that function is empty.
 */
#include "platform/browser.h"

#include <QDesktopServices>

namespace {
Browser::Opener &opener()
{
    static Browser::Opener instance;
    return instance;
}
} // namespace

bool Browser::openUrl(const QUrl &url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void Browser::setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}
