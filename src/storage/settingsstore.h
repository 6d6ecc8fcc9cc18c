#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include "storage/settingsrecovery.h"

using SettingsMap = QMap<QString, QString>;

// The storage side of SettingData: the SQLite file "sftpdata" in the data directory, loaded into three
// in-memory maps (category 1 accounts, 3 devices, 4 others) and written back key by key.
//
// Threads: lives on the GUI thread, where every save happens. The getters may also be called from the
// engine thread (it copies the accounts when it registers), so the maps are guarded by a mutex that
// every getter and every map update takes.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    enum Category { Accounts = 1, Devices = 3, Others = 4 };

    // Opens (creating if needed) the database file and loads the three maps.
    explicit SettingsStore(const QString &databaseFile, QObject *parent = nullptr);
    ~SettingsStore() override;

    SettingsMap getAccounts() const;
    SettingsMap getDevices() const;
    SettingsMap getOthers() const;

    // Each writes every key of the map into its category: an existing row is updated, a missing one
    // inserted. The in-memory map takes each value that reached the file.
    void save_accounts(SettingsMap map);
    void save_devices(SettingsMap map);
    void save_others(SettingsMap map);

    void init_db();
    void read_accounts();
    void read_devices();
    void read_others();

    QString databaseFile() const { return m_file; }

protected:
    // Code of the request side writes into `accounts` directly and then saves it; under the lock.
    void setAccountValue(const QString &key, const QString &value);
    QString accountValue(const QString &key) const;

private:
    bool ensureOpen();
    bool openFile();
    void createTables();
    void replaceDamagedFile(const QString &problem);
    void keepInMemory(const QList<SettingsRecovery::Row> &rows);
    void readCategory(Category category, const QString &logTag);
    void saveCategory(Category category, const SettingsMap &map, const QString &logTag);
    SettingsMap &mapFor(Category category);

    QString m_file;
    QSqlDatabase m_db;
    mutable QMutex m_mapsMutex;
    SettingsMap accounts;
    SettingsMap devices;
    SettingsMap others;
};
