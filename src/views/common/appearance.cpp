#include "views/common/appearance.h"

#include "platform/themesource.h"

#include <QCoreApplication>

Appearance *Appearance::instance()
{
    // Parented to the application object: gone with it, after the screens.
    static Appearance *appearance = new Appearance(QCoreApplication::instance());
    return appearance;
}

bool Appearance::darkMode() const
{
    return ThemeSource::isSystemDarkMode();
}

void Appearance::broadcast()
{
    Q_EMIT changed(darkMode());
}
