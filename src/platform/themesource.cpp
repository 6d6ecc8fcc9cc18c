#include "platform/themesource.h"

#include <QAtomicInt>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QSettings>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#endif

namespace {
// -1 no override, 0 light, 1 dark. Atomic: tests may set it from another thread than the poller.
QAtomicInt g_override(-1);
} // namespace

void ThemeSource::setOverride(std::optional<bool> dark)
{
    g_override.storeRelaxed(dark ? int(*dark) : -1);
}

bool ThemeSource::isSystemDarkMode()
{
    const int forced = g_override.loadRelaxed();
    if (forced >= 0)
        return forced == 1;
    const QByteArray env = qgetenv("VANTUAI_THEME");
    if (env == "dark")
        return true;
    if (env == "light")
        return false;
    return readSystemSetting();
}

#ifdef Q_OS_WIN
bool ThemeSource::readSystemSetting()
{
    QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    return personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
}
#else
bool ThemeSource::readSystemSetting()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = bus.call(call, QDBus::Block, 200);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // The portal wraps the value in one or two variants depending on its version.
    QVariant value = reply.arguments().constFirst();
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value.toUInt() == 1;
}
#endif
