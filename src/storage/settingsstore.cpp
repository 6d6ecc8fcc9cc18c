#include "storage/settingsstore.h"

#include "base/logger.h"
#include "serviceconfig.h"
#include "storage/settingsrecovery.h"

#include <QFile>
#include <QMutexLocker>
#include <QStringList>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kCreateSettings =
    QStringLiteral("create table settings(Category varchar(2), Key varchar(255), Value varchar(255))");
const QString kCreateHistory =
    QStringLiteral("create table history(Id integer PRIMARY KEY autoincrement, Status char(1), "
                   "PhoneNumber text, DialogTime varchar(8), DialogDate text, DeleteFlg char(1))");
const QString kLogTag = QStringLiteral("[SettingData::init_db]");

// SQLite's primary result codes for a file that takes no writes: READONLY, IOERR, FULL, CANTOPEN.
bool refusesWrites(const QSqlError &error)
{
    const int primary = error.nativeErrorCode().toInt() & 0xff;
    return primary == 8 || primary == 10 || primary == 13 || primary == 14;
}
} // namespace

SettingsStore::SettingsStore(const QString &databaseFile, QObject *parent)
    : QObject(parent), m_file(databaseFile)
{
    init_db();
}

SettingsStore::~SettingsStore()
{
    const QString name = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

void SettingsStore::init_db()
{
    // A connection of its own: two stores (two users' files, as a test of both has them) never share
    // or remove each other's.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                     QStringLiteral("settings-%1").arg(quintptr(this), 0, 16));
    m_db.setDatabaseName(m_file);
    m_db.setUserName(QStringLiteral("sftpdata"));
    m_db.setPassword(QString::fromLatin1(ServiceConfig::kDatabasePassword));
    if (!openFile())
        return;
    QString problem;
    if (!SettingsRecovery::isIntact(m_db, &problem))
        replaceDamagedFile(problem);
    if (!m_db.isOpen())
        return;
    // A sound file without the settings table (other tables present) lost it: say so, then start it
    // afresh like a new file.
    const QStringList tables = m_db.tables();
    if (!tables.isEmpty() && !tables.contains(QStringLiteral("settings")))
        writeLog(kLogTag + QStringLiteral(" table settings missing, created empty: ") + m_file, 2);
    createTables();
    read_accounts();
    read_devices();
    read_others();
}

// Opens the file and gives it owner access only (it holds passwords); false when it does not open.
bool SettingsStore::openFile()
{
    if (!m_db.open()) {
        writeLog(kLogTag + m_db.lastError().text() + m_file, 2);
        return false;
    }
    if (!QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner))
        writeLog(kLogTag + QStringLiteral(" setPermissions failed: ") + m_file, 2);
    return true;
}

// On every start; on an existing file both fail and that is expected.
void SettingsStore::createTables()
{
    QSqlQuery(m_db).exec(kCreateSettings);
    QSqlQuery(m_db).exec(kCreateHistory);
}

// The file cannot be read as a whole (garbage, truncated, damaged pages). The rows that still read
// are carried into a fresh file; the damaged one is kept beside it for inspection, never deleted.
// When it cannot be set aside (a read-only directory) the rows are kept in memory only.
void SettingsStore::replaceDamagedFile(const QString &problem)
{
    const QList<SettingsRecovery::Row> rows = SettingsRecovery::readableRows(m_db);
    const QString aside = SettingsRecovery::asideName(m_file);
    m_db.close();
    if (!QFile::rename(m_file, aside)) {
        writeLog(kLogTag + QStringLiteral(" damaged database (%1), %2 values read, cannot be set aside: %3")
                               .arg(problem).arg(rows.size()).arg(m_file), 2);
        keepInMemory(rows);
        return;
    }
    writeLog(kLogTag + QStringLiteral(" damaged database (%1) kept as %2; %3 values read into a new file")
                           .arg(problem, aside).arg(rows.size()), 2);
    if (!openFile()) {
        keepInMemory(rows);
        return;
    }
    createTables();
    m_db.transaction();
    QSqlQuery insert(m_db);
    insert.prepare(QStringLiteral("INSERT INTO settings VALUES(?,?,?)"));
    for (const SettingsRecovery::Row &row : rows) {
        insert.bindValue(0, row.category);
        insert.bindValue(1, row.key);
        insert.bindValue(2, row.value);
        insert.exec();
    }
    if (!m_db.commit()) {
        writeLog(kLogTag + m_db.lastError().text(), 2);
        m_db.rollback();
        keepInMemory(rows);
    }
}

void SettingsStore::keepInMemory(const QList<SettingsRecovery::Row> &rows)
{
    QMutexLocker lock(&m_mapsMutex);
    for (const SettingsRecovery::Row &row : rows) {
        if (row.category == Accounts || row.category == Devices || row.category == Others)
            mapFor(Category(row.category))[row.key] = row.value;
    }
}

bool SettingsStore::ensureOpen()
{
    return m_db.isOpen() || m_db.open();
}

SettingsMap SettingsStore::getAccounts() const
{
    QMutexLocker lock(&m_mapsMutex);
    return accounts;
}

SettingsMap SettingsStore::getDevices() const
{
    QMutexLocker lock(&m_mapsMutex);
    return devices;
}

SettingsMap SettingsStore::getOthers() const
{
    QMutexLocker lock(&m_mapsMutex);
    return others;
}

SettingsMap &SettingsStore::mapFor(Category category)
{
    switch (category) {
    case Accounts:
        return accounts;
    case Devices:
        return devices;
    case Others:
        break;
    }
    return others;
}

void SettingsStore::read_accounts()
{
    readCategory(Accounts, QStringLiteral("[SettingData::read_accounts]"));
}

void SettingsStore::read_devices()
{
    readCategory(Devices, QStringLiteral("[SettingData::read_devices]"));
}

void SettingsStore::read_others()
{
    readCategory(Others, QStringLiteral("[SettingData::read_others]"));
}

void SettingsStore::readCategory(Category category, const QString &logTag)
{
    if (!ensureOpen()) {
        writeLog(logTag + m_db.lastError().text(), 2);
        return;
    }
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT * FROM settings WHERE Category=%1").arg(int(category)))) {
        writeLog(logTag + query.lastError().text(), 2);
        return;
    }
    SettingsMap loaded;
    while (query.next())
        loaded[query.value(QStringLiteral("Key")).toString()] = query.value(QStringLiteral("Value")).toString();
    QMutexLocker lock(&m_mapsMutex);
    SettingsMap &target = mapFor(category);
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        target[it.key()] = it.value();
}

void SettingsStore::save_accounts(SettingsMap map)
{
    if (map.isEmpty())
        return;
    saveCategory(Accounts, map, QStringLiteral("[SettingData::save_accounts]"));
}

void SettingsStore::save_devices(SettingsMap map)
{
    saveCategory(Devices, map, QStringLiteral("[SettingData::save_devices]"));
}

void SettingsStore::save_others(SettingsMap map)
{
    saveCategory(Others, map, QStringLiteral("[SettingData::save_others]"));
}

void SettingsStore::saveCategory(Category category, const SettingsMap &map, const QString &logTag)
{
    if (map.isEmpty())
        return;
    if (!ensureOpen()) {
        writeLog(logTag + m_db.lastError().text(), 2);
        return;
    }
    const int n = int(category);
    const QString select = QStringLiteral("SELECT * FROM settings WHERE Category=%1 AND Key=?").arg(n);
    const QString update = QStringLiteral("UPDATE settings SET Value=? WHERE Category=%1 AND Key=?").arg(n);
    const QString insert = QStringLiteral("INSERT INTO settings VALUES(?,?,?)");

    // One transaction per save: a single disk sync instead of one per key. Keys whose statement fails
    // are skipped and logged; the others are still committed.
    const bool inTransaction = m_db.transaction();
    SettingsMap written;
    QSqlQuery query(m_db);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        query.clear();
        if (!query.prepare(select))
            continue;
        query.addBindValue(it.key());
        if (!query.exec()) {
            // Not knowing whether the key has a row, an INSERT could add a second one: skip the key.
            writeLog(logTag + query.lastError().text(), 2);
            if (refusesWrites(query.lastError())) {
                if (inTransaction)
                    m_db.rollback();
                return;
            }
            continue;
        }
        bool exists = false;
        while (query.next())
            exists = true;
        query.clear();
        bool ok = false;
        if (exists) {
            ok = query.prepare(update);
            query.bindValue(0, it.value());
            query.bindValue(1, it.key());
        } else {
            ok = query.prepare(insert);
            query.bindValue(0, n);
            query.bindValue(1, it.key());
            query.bindValue(2, it.value());
        }
        if (ok && query.exec()) {
            written.insert(it.key(), it.value());
        } else if (refusesWrites(query.lastError())) {
            // A full disk or a read-only file refuses every further key too (and SQLite may already
            // have rolled the transaction back): give the save up as a whole. Nothing of it is taken
            // into memory, and the file keeps what it held before.
            writeLog(logTag + query.lastError().text() + QStringLiteral(" (save abandoned)"), 2);
            if (inTransaction)
                m_db.rollback();
            return;
        } else {
            writeLog(query.lastError().text(), 2);
        }
    }
    query.clear();
    if (inTransaction && !m_db.commit()) {
        writeLog(logTag + m_db.lastError().text(), 2);
        m_db.rollback();
        return;
    }
    QMutexLocker lock(&m_mapsMutex);
    SettingsMap &target = mapFor(category);
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        target[it.key()] = it.value();
}

void SettingsStore::setAccountValue(const QString &key, const QString &value)
{
    QMutexLocker lock(&m_mapsMutex);
    accounts[key] = value;
}

QString SettingsStore::accountValue(const QString &key) const
{
    QMutexLocker lock(&m_mapsMutex);
    return accounts.value(key);
}
