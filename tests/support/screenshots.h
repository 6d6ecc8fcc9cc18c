#pragma once

#include <QString>

#include <functional>

class MainWindow;
class QWidget;

// The GUI tests' screenshots and the light and dark schemes they are taken in. Shots go to
// <build dir>/screenshots/<name>.png (not part of the sources). GUI thread.
namespace Screenshots {

// The data rows "light" and "dark" (bool column "dark") of a case that runs in both schemes.
void addSchemeRows();
// "light" or "dark", as a scheme's shots are named.
QString schemeName(bool dark);

// The appearance a system theme change gives the program: ThemeSource reports `dark` from now on and
// the main window tells every screen at once (rather than on its next poll). Then settleMs of the event
// loop, for the documents to draw their next frame.
void setTheme(MainWindow *window, bool dark, int settleMs = 0);

// Saves the widget as drawn; false when that failed. With settleMs the widget is repainted and the
// event loop runs that long first (a document draws a change on its next frame).
bool save(QWidget *widget, const QString &name, int settleMs = 0);

// <name>_light.png and <name>_dark.png: `apply` switches the scheme (light, dark, and back to light
// at the end) and each shot is saved after settleMs. False when a shot failed.
using ApplyScheme = std::function<void(bool dark)>;
bool saveBothSchemes(QWidget *widget, const QString &name, const ApplyScheme &apply, int settleMs);
// The same switched by the main window (setTheme).
bool saveBothSchemes(QWidget *widget, const QString &name, MainWindow *window, int settleMs);

} // namespace Screenshots
