#include "base/logger.h"
#include "storage/settingsstore.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A second, independent connection to the same file, to see what really reached it.
class Inspector {
public:
    explicit Inspector(const QString &file)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspector"));
        m_db.setDatabaseName(file);
        m_db.open();
    }
    ~Inspector()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("inspector"));
    }
    QStringList rows(const QString &sql)
    {
        QSqlQuery q(m_db);
        QStringList out;
        if (!q.exec(sql))
            return {QStringLiteral("<error>")};
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
    bool exec(const QString &sql) { return QSqlQuery(m_db).exec(sql); }

private:
    QSqlDatabase m_db;
};

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_logDir;
    std::unique_ptr<Logger> m_logger;

    QString logText() { return readFile(m_logger->filePath()); }

private Q_SLOTS:
    void init()
    {
        QFile::remove(m_logDir.filePath("logger"));
        m_logger = std::make_unique<Logger>(m_logDir.path());
        Logger::setDefault(m_logger.get());
    }
    void cleanup()
    {
        Logger::setDefault(nullptr);
        m_logger.reset();
    }

    void firstStartCreatesFileAndTables()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("sftpdata");
        {
            SettingsStore store(file);
            QVERIFY(store.getAccounts().isEmpty());
            QVERIFY(store.getDevices().isEmpty());
            QVERIFY(store.getOthers().isEmpty());
        }
        QVERIFY(QFile::exists(file));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(file) & others, QFile::Permissions());
        Inspector db(file);
        QCOMPARE(db.rows("SELECT name FROM sqlite_master WHERE type='table' AND name IN ('settings','history') ORDER BY name"),
                 QStringList({"history", "settings"}));
    }

    void secondStartLoadsEachCategoryIntoItsOwnMap()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("sftpdata");
        {
            SettingsStore store(file);
            store.save_accounts({{"ai_account_login", "true"}, {"shared", "accounts-value"}});
            store.save_devices({{"prefer_playback", "ヘッドセット"}, {"shared", "devices-value"}});
            store.save_others({{"debugModel", "1"}});
        }
        SettingsStore store(file); // the create statements fail on the existing tables; nothing is lost
        QCOMPARE(store.getAccounts(), SettingsMap({{"ai_account_login", "true"}, {"shared", "accounts-value"}}));
        QCOMPARE(store.getDevices(), SettingsMap({{"prefer_playback", "ヘッドセット"}, {"shared", "devices-value"}}));
        QCOMPARE(store.getOthers(), SettingsMap({{"debugModel", "1"}}));
    }

    void saveUpdatesExistingRowAndInsertsNewWithIntegerCategory()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("sftpdata");
        SettingsStore store(file);
        SettingsMap accounts = store.getAccounts();
        accounts["ai_cookie"] = "a=1;";
        store.save_accounts(accounts);
        accounts["ai_cookie"] = "b=2;";
        accounts["ai_account_name"] = "山田";
        store.save_accounts(accounts);
        store.save_devices({{"captureGain", "5"}});

        Inspector db(file);
        QCOMPARE(db.rows("SELECT Category, Value FROM settings WHERE Key='ai_cookie'"),
                 QStringList({"1|b=2;"}));
        QCOMPARE(db.rows("SELECT Category, Value FROM settings WHERE Key='captureGain'"),
                 QStringList({"3|5"}));
        QCOMPARE(db.rows("SELECT count(*) FROM settings"), QStringList({"3"}));
        QCOMPARE(store.getAccounts().value("ai_account_name"), QStringLiteral("山田"));
    }

    void emptyMapChangesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("sftpdata");
        SettingsStore store(file);
        store.save_accounts({{"k", "v"}});
        store.save_accounts({});
        store.save_devices({});
        store.save_others({});
        Inspector db(file);
        QCOMPARE(db.rows("SELECT Category, Key, Value FROM settings"), QStringList({"1|k|v"}));
        QCOMPARE(store.getAccounts(), SettingsMap({{"k", "v"}}));
    }

    void failedKeyDoesNotStopTheOthers()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("sftpdata");
        {
            SettingsStore store(file);
            store.save_accounts({{"refused", "old"}});
        }
        {
            // The database refuses any change of the key "refused" from now on.
            Inspector db(file);
            QVERIFY(db.exec("CREATE TRIGGER no_update BEFORE UPDATE ON settings WHEN NEW.Key='refused' "
                            "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
        }
        SettingsStore store(file);
        store.save_accounts({{"a_first", "1"}, {"refused", "new"}, {"z_last", "2"}});

        const SettingsMap accounts = store.getAccounts();
        QCOMPARE(accounts.value("a_first"), QStringLiteral("1"));
        QCOMPARE(accounts.value("z_last"), QStringLiteral("2"));
        QCOMPARE(accounts.value("refused"), QStringLiteral("old")); // keeps its previous value
        QVERIFY(logText().contains(QStringLiteral("refused by test")));
        Inspector db(file);
        QCOMPARE(db.rows("SELECT Key, Value FROM settings ORDER BY Key"),
                 QStringList({"a_first|1", "refused|old", "z_last|2"}));
    }

    void unopenableFileIsLoggedAndLeavesMapsEmpty()
    {
        QTemporaryDir dir;
        // A regular file where the data directory should be: the database cannot be created below
        // it, even for root.
        QFile blocker(dir.filePath("data"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString file = dir.filePath("data/sftpdata");

        SettingsStore store(file);
        QVERIFY(store.getAccounts().isEmpty());
        store.save_accounts({{"ai_account_login", "true"}});
        store.save_devices({{"capture", "mic"}});
        QVERIFY(store.getAccounts().isEmpty());
        QVERIFY(store.getDevices().isEmpty());

        const QString log = logText();
        QVERIFY2(log.contains(QStringLiteral("[SettingData::init_db]")) && log.contains(file), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("[SettingData::save_accounts]")));
        QVERIFY(log.contains(QStringLiteral("[SettingData::save_devices]")));
    }

    void duplicateRowsReadLastValue()
    {
        // Files written by other versions may hold a key twice; the later row wins.
        QTemporaryDir dir;
        const QString file = dir.filePath("sftpdata");
        { SettingsStore store(file); }
        {
            Inspector db(file);
            QVERIFY(db.exec("INSERT INTO settings VALUES(1,'dup','first')"));
            QVERIFY(db.exec("INSERT INTO settings VALUES(1,'dup','second')"));
        }
        SettingsStore store(file);
        QCOMPARE(store.getAccounts().value("dup"), QStringLiteral("second"));
        store.save_accounts({{"dup", "third"}});
        Inspector db(file);
        QCOMPARE(db.rows("SELECT Value FROM settings WHERE Key='dup'"), QStringList({"third", "third"}));
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
