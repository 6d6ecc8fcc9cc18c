#pragma once

#include <QStringList>

// The program speaks Japanese whatever the system's locale: Qt's own texts (the standard buttons はい,
// いいえ, OK, キャンセル, the input fields' menus) from Qt's Japanese catalogue
// (/usr/share/qt6/translations/qt_ja.qm and the module catalogues it names, package
// qt6-translations-l10n), and the program's own translatable texts from its catalogue in the resources
// (:/i18n/vantuai_ja.qm). The program's catalogue is installed last and so takes precedence: it also
// gives はい and いいえ without the keyboard marks "(&Y)" and "(&N)" of Qt's catalogue, as every box of
// the program's own reads them. GUI thread, once the application object exists and before the first
// window.
namespace Translations {

// Installs both catalogues on the application (translators owned by it). Returns the names of the
// catalogues that could not be loaded (each also written to the log); empty when all were.
QStringList install();

// Where Qt's catalogues are looked for (Qt's own translations directory).
QString qtCatalogueDirectory();

} // namespace Translations
