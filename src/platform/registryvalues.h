#pragma once

#include <QString>

// The per-user values the program keeps outside its data directory: on Windows the registry key
// "HKEY_CURRENT_USER\SOFTWARE\Brelko Softphone\RedavUV"; elsewhere the file under the product's name
// in the user's configuration directory, ~/.config/vantuai/vantuai.conf (Qt's native INI format),
// beside the data in ~/.local/share/vantuai. Earlier builds kept that file under names that were not
// the product's (~/.config/Brelko Softphone/RedavUV.conf); it is read once into the new one
// (platform/settingsmigration.h). GUI thread.
class RegistryValues {
public:
    // "Run": "1" while an instance runs, "0" after it ended normally. Written and synced at once.
    static void setRun(const QString &value);
    static QString run();

    // Outside Windows: the file, and the one of earlier versions, in the configuration directory
    // configHome ($XDG_CONFIG_HOME, ~/.config by default).
    static QString settingsFile(const QString &configHome);
    static QString earlierSettingsFile(const QString &configHome);
};
