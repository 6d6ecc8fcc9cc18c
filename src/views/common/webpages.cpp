/*
 * Loads the web pages module on first demand and keeps its factory for the rest of the process.
 * get returns the kept factory at once; otherwise it resolves the entry symbol from the module
 * file and calls it. setModuleDirectory takes effect only for a get that still has to load the
 * module.
 */
#include "views/common/webpages.h"

#include "base/logger.h"
#include "views/common/screenrendering.h"

#include <QCoreApplication>
#include <QLibrary>

const char WebPages::kModuleFile[] = "libvantuai_webpages.so";
const char WebPages::kEntry[] = "vantuai_webpages";
const QString WebPages::kUnavailableText =
    QStringLiteral("このページを表示できません。\nアプリを再インストールしてください。");

namespace {
using Entry = WebPages *(*)();

// Set once the module is loaded; the module stays loaded until the process ends (its classes'
// code must outlive every pane made from it).
WebPages *g_pages = nullptr;
QString g_directory;
} // namespace

void WebPages::setModuleDirectory(const QString &directory)
{
    g_directory = directory;
}

WebPages *WebPages::get(QString *error)
{
    if (g_pages)
        return g_pages;
    // An unset directory means beside the executable, e.g. /opt/app/bin/libvantuai_webpages.so for
    // an executable in /opt/app/bin.
    const QString directory = g_directory.isEmpty() ? QCoreApplication::applicationDirPath() : g_directory;
    ScreenRendering::prepareWebEngine();
    QLibrary module(directory + QLatin1Char('/') + QLatin1String(kModuleFile));
    // Keeps the module mapped after this QLibrary object is destroyed at the end of the call, so
    // g_pages and the panes it makes stay valid.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    // resolve loads the file if needed. A missing file or symbol yields null and leaves the reason
    // in errorString.
    auto entry = reinterpret_cast<Entry>(module.resolve(kEntry));
    g_pages = entry ? entry() : nullptr;
    if (g_pages) {
        writeLog(QStringLiteral("[WebPages] loaded ") + module.fileName());
        return g_pages;
    }
    // g_pages stays null here, so the next get repeats the whole attempt, including
    // prepareWebEngine.
    const QString reason = module.errorString();
    writeLog(QStringLiteral("[WebPages] cannot load the web pages: ") + reason);
    if (error)
        *error = reason;
    return nullptr;
}
