#include "screenshots.h"

#include "app/mainwindow.h"
#include "platform/themesource.h"

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

namespace Screenshots {

void addSchemeRows()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

QString schemeName(bool dark)
{
    return dark ? QStringLiteral("dark") : QStringLiteral("light");
}

void setTheme(MainWindow *window, bool dark, int settleMs)
{
    ThemeSource::setOverride(dark);
    window->broadcastAppearance();
    if (settleMs > 0)
        QTest::qWait(settleMs);
}

bool save(QWidget *widget, const QString &name, int settleMs)
{
    if (settleMs > 0) {
        widget->update();
        QTest::qWait(settleMs);
    }
    const QString dir = QStringLiteral(VANTUAI_BINARY_DIR "/screenshots");
    return QDir().mkpath(dir) && widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool saveBothSchemes(QWidget *widget, const QString &name, const ApplyScheme &apply, int settleMs)
{
    bool saved = true;
    for (const bool dark : {false, true}) {
        apply(dark);
        saved = save(widget, name + QLatin1Char('_') + schemeName(dark), settleMs) && saved;
    }
    apply(false);
    return saved;
}

bool saveBothSchemes(QWidget *widget, const QString &name, MainWindow *window, int settleMs)
{
    return saveBothSchemes(widget, name, [window](bool dark) { setTheme(window, dark); }, settleMs);
}

} // namespace Screenshots
