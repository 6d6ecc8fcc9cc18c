/*
 * Loads the Japanese catalogues into QTranslator objects, installs them on the application and
 * reports which ones failed. install() runs load() first for Qt's catalogue from Qt's translations
 * directory, then for the program's catalogue from the resources, and collects the name of each
 * catalogue that failed.
 */
#include "app/translations.h"

#include "base/logger.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
const QLocale kJapanese(QLocale::Japanese, QLocale::Japan);

bool load(const QString &name, const QString &directory)
{
    // The translator is parented to the application object, so that object must already exist, and
    // it deletes the translator when it goes.
    auto *translator = new QTranslator(QCoreApplication::instance());
    // "qt" is Qt's meta catalogue: it loads qtbase_ja and the other modules' catalogues it lists.
    if (translator->load(kJapanese, name, QStringLiteral("_"), directory) &&
        QCoreApplication::installTranslator(translator))
        return true;
    // A translator that failed to load or install is freed at once, since nothing else holds it.
    delete translator;
    writeLog(QStringLiteral("[Translations] %1_ja.qm not loaded from %2").arg(name, directory));
    return false;
}
} // namespace

QString Translations::qtCatalogueDirectory()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QStringList Translations::install()
{
    QStringList missing;
    // The two loads are independent: the program's catalogue is still tried when Qt's fails.
    if (!load(QStringLiteral("qt"), qtCatalogueDirectory()))
        missing << QStringLiteral("qt");
    if (!load(QStringLiteral("vantuai"), QStringLiteral(":/i18n")))
        missing << QStringLiteral("vantuai");
    return missing;
}
