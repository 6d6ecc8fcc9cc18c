#include "platform/registryvalues.h"

#include <QSettings>
#include <memory>

#ifndef Q_OS_WIN
#include "platform/settingsmigration.h"

#include <QStandardPaths>
#endif

namespace {
const QString kRun = QStringLiteral("Run");

std::unique_ptr<QSettings> openKey()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Brelko Softphone\\RedavUV"),
                                       QSettings::NativeFormat);
#else
    // The configuration directory is looked up on every call (not cached as QSettings caches it), so
    // that it follows XDG_CONFIG_HOME as the program's environment sets it.
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    auto settings = std::make_unique<QSettings>(RegistryValues::settingsFile(configHome), QSettings::IniFormat);
    SettingsMigration::takeOver(RegistryValues::earlierSettingsFile(configHome), *settings);
    return settings;
#endif
}
} // namespace

void RegistryValues::setRun(const QString &value)
{
    auto key = openKey();
    key->setValue(kRun, value);
    key->sync();
}

QString RegistryValues::run()
{
    return openKey()->value(kRun).toString();
}

QString RegistryValues::settingsFile(const QString &configHome)
{
    return configHome + QStringLiteral("/vantuai/vantuai.conf");
}

QString RegistryValues::earlierSettingsFile(const QString &configHome)
{
    return configHome + QStringLiteral("/Brelko Softphone/RedavUV.conf");
}
