/*
 * Copies an earlier settings file's values into the current QSettings once, and records the old
 * path under takenFromKey so later starts return AlreadyTaken. Only keys the current file lacks
 * are copied; the old file is opened read-only. An unreadable old file is still recorded, so it is
 * not retried. A failed sync returns NotSaved, so the next start tries again.
 */
#include "platform/settingsmigration.h"

#include "base/logger.h"

#include <QFileInfo>
#include <QSettings>

namespace SettingsMigration {

Outcome takeOver(const QString &oldFile, QSettings &current)
{
    if (!QFileInfo::exists(oldFile))
        return Outcome::NoOldFile;
    const QString takenFrom = QLatin1String(takenFromKey);
    // Checked after the existence test, so a vanished old file reports NoOldFile even when the
    // marker is present.
    if (current.contains(takenFrom))
        return Outcome::AlreadyTaken;

    // Read only: QSettings writes a file back only when one of its values is set, and none is here.
    const QSettings old(oldFile, QSettings::IniFormat);
    Outcome outcome = Outcome::Taken;
    // FormatError is reported as malformed; any other error status as access denied.
    if (old.status() != QSettings::NoError) {
        writeLog(QStringLiteral("[settings] the settings file of an earlier version, %1, cannot be read (%2); "
                                "nothing was taken from it and it is left as it is")
                     .arg(oldFile,
                          old.status() == QSettings::FormatError ? QStringLiteral("malformed")
                                                                 : QStringLiteral("access denied")),
                 2);
        outcome = Outcome::Unreadable;
    }

    int taken = 0;
    int kept = 0;
    if (outcome == Outcome::Taken) {
        const QStringList keys = old.allKeys();
        for (const QString &key : keys) {
            // A key the current file already has is newer and wins; kept counts these for the log.
            if (current.contains(key)) {
                ++kept;
                continue;
            }
            current.setValue(key, old.value(key));
            ++taken;
        }
    }
    // Written for Unreadable as well, so a broken old file is not read again on each start.
    current.setValue(takenFrom, oldFile);
    current.sync();
    // When the sync fails the marker may not be on disk, so the next start repeats the copy; keys
    // that did reach the file are then kept.
    if (current.status() != QSettings::NoError) {
        writeLog(QStringLiteral("[settings] could not write %1 while taking over %2; tried again on the next start")
                     .arg(current.fileName(), oldFile),
                 2);
        return Outcome::NotSaved;
    }
    // Unreadable was already logged above; only a completed copy is logged here, with its counts.
    if (outcome == Outcome::Taken)
        writeLog(QStringLiteral("[settings] took %1 value(s) from the settings file of an earlier version, %2, "
                                "into %3 (%4 newer value(s) kept); the old file is left as it is")
                     .arg(QString::number(taken), oldFile, current.fileName(), QString::number(kept)));
    return outcome;
}

} // namespace SettingsMigration
