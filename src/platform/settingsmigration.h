#pragma once

#include <QString>

class QSettings;

// The per-user settings file that an earlier version kept under other names (on Linux
// ~/.config/Brelko Softphone/RedavUV.conf) is read once into the file under the product's name
// (~/.config/vantuai/vantuai.conf). A value the current file already holds is newer and stays; the
// old file is never written, moved or removed. The current file records that the old one was read
// ("Migration/TakenFrom"), so that it is not read again, also when it could not be read (a malformed
// file: nothing is taken from it, and the program log says so). GUI thread.
namespace SettingsMigration {
enum class Outcome {
    NoOldFile,     // nothing to take
    AlreadyTaken,  // read on an earlier start
    Taken,         // its values (those the current file lacked) are in the current file now
    Unreadable,    // malformed or not readable: left as it is, nothing taken
    NotSaved,      // the current file could not be written; tried again on the next start
};

Outcome takeOver(const QString &oldFile, QSettings &current);

// The key in the current file that records the old file's path once it has been read.
inline constexpr const char *takenFromKey = "Migration/TakenFrom";
} // namespace SettingsMigration
