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
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT Category, Key, Value FROM settings")))
        return rows;
    // next() stops at the first page that cannot be read; the rows before it are good.
    while (query.next())
        rows.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    return rows;
}

QString asideName(const QString &file)
{
    return file + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

} // namespace SettingsRecovery
