#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Reading what is left of a damaged settings file. SQLite opens any file lazily, so garbage, a
// truncated file or a damaged table show only when read; these helpers find that out and save the
// rows that can still be read before the file is set aside. GUI thread (the store's connection).
namespace SettingsRecovery {

struct Row {
    int category = 0;
    QString key;
    QString value;
};

// "PRAGMA quick_check" answers "ok": the file is a database and its pages are sound.
bool isIntact(const QSqlDatabase &db, QString *problem);
// Every row of the settings table that reads, in file order, up to the first damaged page.
QList<Row> readableRows(const QSqlDatabase &db);
// The name the damaged file is kept under beside the original: "<file>.damaged-<yyyyMMddHHmmss>".
QString asideName(const QString &file);

} // namespace SettingsRecovery
