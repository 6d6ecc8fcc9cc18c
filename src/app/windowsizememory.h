#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class QSettings;
class QWidget;

// Window sizes kept in the main window's configuration file (data/default.ini) under "<name>/W" and
// "<name>/H", shared by the top-level windows that remember their size. GUI thread.
namespace WindowSizeMemory {

// The stored size; fallback when there is no store or either value is missing or not positive.
QSize stored(QSettings *config, const QString &name, QSize fallback);
// Stores the size and writes the file at once (a later crash keeps it). Nothing without a store, and
// nothing when the stored size is already this one (no rewrite of the file).
void store(QSettings *config, const QString &name, QSize size);
// Resizes the window and moves it so that its centre is at centre.
void placeCentred(QWidget *window, QSize size, QPoint centre);

} // namespace WindowSizeMemory
