#pragma once

#include <QString>

// The per-user values the program keeps outside its data directory: on Windows the registry key
// "HKEY_CURRENT_USER\SOFTWARE\Brelko Softphone\RedavUV", elsewhere the same names in Qt's native
// per-user settings (~/.config/Brelko Softphone/RedavUV.conf). GUI thread.
class RegistryValues {
public:
    // "Run": "1" while an instance runs, "0" after it ended normally. Written and synced at once.
    static void setRun(const QString &value);
    static QString run();
};
