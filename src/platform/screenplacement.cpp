/*
 * Places windows relative to the screens by first gathering each QScreen's geometry into a list of
 * rectangles, then working on that list with pure functions that tests can call with made-up
 * screens. screenUnderCursor picks the first screen holding the pointer, and keepOnScreen shifts a
 * window into each screen it overlaps without resizing it.
 */
#include "platform/screenplacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Applies vertically only; horizontally the window may touch the screen edge.
constexpr int kScreenMargin = 30;

} // namespace

namespace ScreenPlacement {

QRect screenUnderCursor()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    // No primary screen (no display): an empty rectangle is returned.
    if (!primary)
        return {};
    QList<QRect> screens;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (const QScreen *screen : all)
        screens.append(screen->geometry());
    return screenContaining(QCursor::pos(), screens, primary->geometry());
}

QRect screenContaining(const QPoint &point, const QList<QRect> &screens, const QRect &fallback)
{
    for (const QRect &screen : screens) {
        if (screen.contains(point))
            return screen;
    }
    return fallback;
}

void keepOnScreen(QWidget *window)
{
    if (!window)
        return;
    QList<QRect> screens;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (const QScreen *screen : all)
        screens.append(screen->geometry());
    const QRect moved = keepOnScreen(window->geometry(), screens);
    // setGeometry is called only when the rectangle moved, so a window already in place is left
    // untouched.
    if (moved != window->geometry())
        window->setGeometry(moved);
}

QRect keepOnScreen(const QRect &window, const QList<QRect> &screens)
{
    // Each overlapping screen is applied in turn to the already moved window, so a window that
    // straddles two screens ends up inside the first one.
    QRect r = window;
    for (const QRect &screen : screens) {
        // Screens the window does not overlap are skipped; a window overlapping no screen stays
        // where it is.
        if (!screen.intersects(r))
            continue;
        int x = r.x();
        int y = r.y();
        // Example: screen 0,0 1920x1080 and window at 1800,1060 sized 400x300: x becomes 1920-400
        // = 1520 and y becomes 1080-300-30 = 750.
        if (x < screen.left())
            x = screen.left();
        else if (x + r.width() > screen.left() + screen.width())
            x = screen.left() + screen.width() - r.width();
        if (y < screen.top() + kScreenMargin)
            y = screen.top() + kScreenMargin;
        else if (y + r.height() > screen.top() + screen.height() - kScreenMargin)
            y = screen.top() + screen.height() - r.height() - kScreenMargin;
        r.moveTo(x, y);
    }
    return r;
}

} // namespace ScreenPlacement
