#include "app/windowsizememory.h"

#include <QSettings>
#include <QWidget>

namespace WindowSizeMemory {

QSize stored(QSettings *config, const QString &name, QSize fallback)
{
    if (!config)
        return fallback;
    const int width = config->value(name + QStringLiteral("/W")).toInt();
    const int height = config->value(name + QStringLiteral("/H")).toInt();
    return width > 0 && height > 0 ? QSize(width, height) : fallback;
}

void store(QSettings *config, const QString &name, QSize size)
{
    // The popup stores its size each time it closes, i.e. once a call: an unchanged size is not
    // written again, which spares a rewrite of the file and its disk sync per call.
    if (!config || stored(config, name, QSize()) == size)
        return;
    config->setValue(name + QStringLiteral("/W"), size.width());
    config->setValue(name + QStringLiteral("/H"), size.height());
    config->sync();
}

void placeCentred(QWidget *window, QSize size, QPoint centre)
{
    window->resize(size);
    window->move(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
}

} // namespace WindowSizeMemory
