#include "storage/settingsrecovery.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace SettingsRecovery {

bool isIntact(const QSqlDatabase &db, QString *problem)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        *problem = query.lastError().text();
        return false;
    }
    const QString answer = query.next() ? query.value(0).toString() : query.lastError().text();
    if (answer == QLatin1String("ok"))
        return true;
    *problem = answer;
    return false;
}

QList<Row> readableRows(const QSqlDatabase &db)
{
    QList<Row> rows;
    // A file shorter than its header says counts as corrupt as a whole unless the schema is taken as
    // it stands; only reads follow on this connection, and the file is set aside afterwards.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA writable_schema=ON"));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT Category, Key, Value FROM settings"))) {
        while (query.next())
            rows.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
        if (!query.lastError().isValid())
            return rows; // the whole table read
    }
    // A scan stops at the first page it cannot read, which may come before every good one. Looking
    // each row up by its rowid reaches every leaf page that is still intact. Rowids count from 1 in
    // this table (no deletes); the probe ends after a long run of rowids that give nothing.
    rows.clear();
    constexpr int kMissesToStop = 2000;
    QSqlQuery probe(db);
    probe.prepare(QStringLiteral("SELECT Category, Key, Value FROM settings WHERE rowid=?"));
    for (qint64 rowid = 1, misses = 0; misses < kMissesToStop; ++rowid) {
        probe.bindValue(0, rowid);
        if (probe.exec() && probe.next()) {
            const Row row{probe.value(0).toInt(), probe.value(1).toString(), probe.value(2).toString()};
            // A page cut short reads as zero bytes past the cut; no stored text holds a NUL.
            if (!row.key.contains(QChar(0)) && !row.value.contains(QChar(0)))
                rows.append(row);
            misses = 0;
        } else {
            ++misses;
        }
        probe.finish();
    }
    return rows;
}

QString asideName(const QString &file)
{
    return file + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

} // namespace SettingsRecovery
