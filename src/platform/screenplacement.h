#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

// Where windows open and stay: the screen under the pointer and keeping a window on the screens.
// screenUnderCursor and keepOnScreen(QWidget*) read the GUI's screens and belong on the GUI thread;
// the functions on rectangles are pure and safe on any thread.
namespace ScreenPlacement {

// Geometry of the first screen holding the mouse pointer, else of the primary screen.
QRect screenUnderCursor();
QRect screenContaining(const QPoint &point, const QList<QRect> &screens, const QRect &fallback);

// Moves the window inside each screen it overlaps: fully inside horizontally, at least 30 px
// below the top and above the bottom. The size never changes.
void keepOnScreen(QWidget *window);
QRect keepOnScreen(const QRect &window, const QList<QRect> &screens);

} // namespace ScreenPlacement
