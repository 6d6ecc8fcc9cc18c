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
#include <QObject>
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
    return systemSetting();
}

#ifdef Q_OS_WIN
bool ThemeSource::systemSetting()
{
    // A registry read is local and cheap; Windows has no change signal that Qt forwards here.
    QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    return personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
}
#else
namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants depending on its version; 1 is "prefer dark".
bool isDarkScheme(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value.toUInt() == 1;
}
} // namespace

// Holds the portal's colour scheme and follows its change signal. Lives on the GUI thread (created by
// the first question, which comes from there).
class PortalColorScheme : public QObject {
    Q_OBJECT
public:
    PortalColorScheme()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        // Subscribed before the read, so that a change between the two is not lost.
        // The slot's parameter types are looked up by name: QDBusVariant must be known to the meta-type
        // system first, or the subscription fails (depending on whether something else registered it).
        qRegisterMetaType<QDBusVariant>();
        bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(settingChanged(QString,QString,QDBusVariant)));
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                           QStringLiteral("Read"));
        call << kAppearance << kColorScheme;
        const QDBusMessage reply = bus.call(call, QDBus::Block, 200);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            m_dark = isDarkScheme(reply.arguments().constFirst());
    }
    bool dark() const { return m_dark; }

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
    {
        if (group == kAppearance && key == kColorScheme)
            m_dark = isDarkScheme(value.variant());
    }

private:
    bool m_dark = false;
};

bool ThemeSource::systemSetting()
{
    // Kept for the whole process (the bus keeps a pointer to it as the signal's receiver).
    static const PortalColorScheme *const scheme = new PortalColorScheme;
    return scheme->dark();
}

#include "themesource.moc"
#endif
