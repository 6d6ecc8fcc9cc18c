// The settings file under attack: garbage, a truncated file, a missing table, a read-only data
// directory and a full disk (a tmpfs of a few KiB in the test's own mount namespace). The store must
// open, say so in the log, keep every value that can still be read, and a save that fails must leave
// the previous file as it was.
#include "privatemounts.h"

#include "api/settingdata.h"
#include "base/logger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Runs sql on the file through a connection of its own (the store's is the default connection).
bool execOn(const QString &file, const QString &sql)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("attacker"));
        db.setDatabaseName(file);
        ok = db.open() && QSqlQuery(db).exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("attacker"));
    return ok;
}

// A store as the program fills it: the sign-in keys, devices and the debug switch, and enough
// numbered keys (with values of some length) to spread the table over many pages.
struct Seed {
    SettingsMap accounts, devices, others;
    static Seed make(int numbered)
    {
        Seed seed;
        seed.accounts = {{"ai_account_login", "true"}, {"ai_account_email", "demo@vantuai.example"},
                         {"ai_server_addr", "127.0.0.1:8443"}, {"ai_sip_account_pw", "秘密のパスワード"}};
        for (int i = 0; i < numbered; ++i)
            seed.accounts.insert(QStringLiteral("server_name_array_%1").arg(i, 4, 10, QLatin1Char('0')),
                                 QStringLiteral("サーバー%1 ").arg(i) + QString(60, QLatin1Char('x')));
        seed.devices = {{"prefer_capture", "USB マイク"}, {"captureGain", "5"}};
        seed.others = {{"debugModel", "1"}};
        return seed;
    }
};
} // namespace

class TestStorageFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Logger> m_logger;

    QString dataDir() const { return m_dir->filePath(QStringLiteral("data")); }
    QString file() const { return dataDir() + QStringLiteral("/sftpdata"); }
    QString logText() const { return QString::fromUtf8(readBytes(m_logger->filePath())); }

    void seedFile(const Seed &seed)
    {
        SettingData store(file());
        store.save_accounts(seed.accounts);
        store.save_devices(seed.devices);
        store.save_others(seed.others);
        QCOMPARE(store.getAccounts(), seed.accounts);
    }
    // Every value the store holds is the one that was saved: nothing read wrong.
    static void verifySubset(const SettingsMap &loaded, const SettingsMap &saved)
    {
        for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
            QVERIFY2(saved.value(it.key()) == it.value(), qPrintable(it.key() + QLatin1Char('=') + it.value().toUtf8().toHex()));
    }
    QStringList asideFiles() const
    {
        return QDir(dataDir()).entryList({QStringLiteral("sftpdata.damaged-*")}, QDir::Files);
    }
    void requireMounts()
    {
        if (!PrivateMounts::available())
            QSKIP(qPrintable(QStringLiteral("no private mounts: ") + PrivateMounts::unavailableReason()));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The log lives outside the data directory, which some cases mount over.
        QVERIFY(QDir().mkpath(dataDir()));
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("logs"))));
        m_logger = std::make_unique<Logger>(m_dir->filePath(QStringLiteral("logs")));
        Logger::setDefault(m_logger.get());
    }
    void cleanup()
    {
        Logger::setDefault(nullptr);
        m_logger.reset();
        PrivateMounts::unmount(dataDir());
        m_dir.reset();
    }

    void damagedFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("someRead"); // part of the rows must still come back
        QTest::addColumn<QString>("logged");
        QTest::newRow("garbage") << "garbage" << false << "damaged database";
        QTest::newRow("truncated to half") << "truncated" << true << "damaged database";
        QTest::newRow("header only") << "header" << false << "damaged database";
        QTest::newRow("settings table dropped") << "dropped" << false << "table settings missing";
    }
    // The store opens, logs what it found, holds only values that were saved (as saved), keeps the
    // damaged bytes beside the new file, and saves work again.
    void damagedFile()
    {
        QFETCH(QString, damage);
        QFETCH(bool, someRead);
        QFETCH(QString, logged);
        const Seed seed = Seed::make(400);
        seedFile(seed);
        QByteArray bytes = readBytes(file());
        QVERIFY(bytes.size() > 8 * 4096);
        if (damage == QLatin1String("garbage"))
            bytes = QByteArray(bytes.size(), '\x5a');
        else if (damage == QLatin1String("truncated"))
            bytes.truncate(bytes.size() / 2);
        else if (damage == QLatin1String("header"))
            bytes.truncate(100);
        if (damage == QLatin1String("dropped"))
            QVERIFY(execOn(file(), QStringLiteral("DROP TABLE settings")));
        else
            QVERIFY(writeBytes(file(), bytes));
        const QByteArray damaged = readBytes(file());

        auto store = std::make_unique<SettingData>(file());
        QVERIFY2(logText().contains(logged), qPrintable(logText()));
        const SettingsMap accounts = store->getAccounts();
        verifySubset(accounts, seed.accounts);
        verifySubset(store->getDevices(), seed.devices);
        verifySubset(store->getOthers(), seed.others);
        if (someRead) {
            QVERIFY2(accounts.size() > 0 && accounts.size() < seed.accounts.size(),
                     qPrintable(QString::number(accounts.size())));
        } else {
            QCOMPARE(accounts.size(), 0);
        }
        if (damage != QLatin1String("dropped")) {
            const QStringList aside = asideFiles();
            QCOMPARE(aside.size(), 1);
            QCOMPARE(readBytes(dataDir() + QLatin1Char('/') + aside.first()), damaged);
        }

        // The store works on: a save reaches the file and a new start reads it with what was recovered.
        SettingsMap changed = store->getAccounts();
        changed.insert(QStringLiteral("ai_account_name"), QStringLiteral("山田 太郎"));
        store->save_accounts(changed);
        QCOMPARE(store->getAccounts(), changed);
        store.reset();
        SettingData again(file());
        QCOMPARE(again.getAccounts(), changed);
    }

    // A read-only data directory: every value is read; a save fails, is logged, changes neither
    // memory nor file.
    void readOnlyDataDirectory()
    {
        requireMounts();
        QString error;
        QVERIFY2(PrivateMounts::mountTmpfs(dataDir(), 1024, &error), qPrintable(error));
        const Seed seed = Seed::make(20);
        seedFile(seed);
        const QByteArray before = readBytes(file());
        QVERIFY2(PrivateMounts::setReadOnly(dataDir(), true, &error), qPrintable(error));

        SettingData store(file());
        QCOMPARE(store.getAccounts(), seed.accounts);
        QCOMPARE(store.getDevices(), seed.devices);
        QCOMPARE(store.getOthers(), seed.others);
        const int logBefore = logText().size();
        SettingsMap changed = seed.accounts;
        changed[QStringLiteral("ai_account_login")] = QStringLiteral("false");
        changed[QStringLiteral("ai_cookie")] = QStringLiteral("XSRF-TOKEN=1;vantuai_session=2;");
        store.save_accounts(changed);
        QVERIFY2(logText().mid(logBefore).contains(QStringLiteral("[SettingData::save_accounts]")) ||
                     logText().mid(logBefore).contains(QStringLiteral("readonly")),
                 qPrintable(logText().mid(logBefore)));
        QCOMPARE(store.getAccounts(), seed.accounts);
        QCOMPARE(readBytes(file()), before);
        QVERIFY(PrivateMounts::setReadOnly(dataDir(), false, &error));
    }

    // A full disk: the save that does not fit fails and is logged, the values in memory stay the
    // saved ones, and the file still opens with every earlier value. Room again: saves work.
    void fullDisk()
    {
        requireMounts();
        QString error;
        QVERIFY2(PrivateMounts::mountTmpfs(dataDir(), 512, &error), qPrintable(error));
        const Seed seed = Seed::make(20);
        seedFile(seed);
        // Fill what is left of the disk.
        const QString filler = dataDir() + QStringLiteral("/filler");
        {
            QFile f(filler);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray block(1024, 'f');
            while (f.write(block) == block.size() && f.flush()) {
            }
        }
        auto store = std::make_unique<SettingData>(file());
        QCOMPARE(store->getAccounts(), seed.accounts);
        SettingsMap bigger = Seed::make(400).accounts;
        bigger[QStringLiteral("ai_account_login")] = QStringLiteral("false");
        const int logBefore = logText().size();
        store->save_accounts(bigger);
        const QString logged = logText().mid(logBefore);
        QVERIFY2(logged.contains(QStringLiteral("full")), qPrintable(logged));
        // Nothing the file did not take is in memory: every held value is in the file after a restart,
        // and no saved value was lost.
        const SettingsMap held = store->getAccounts();
        for (auto it = seed.accounts.cbegin(); it != seed.accounts.cend(); ++it)
            QVERIFY(held.contains(it.key()));
        store.reset();
        {
            SettingData reread(file());
            QCOMPARE(reread.getAccounts(), held);
            QCOMPARE(reread.getDevices(), seed.devices);
        }
        QVERIFY(!logText().contains(QStringLiteral("damaged database")));

        QVERIFY(QFile::remove(filler));
        SettingData roomAgain(file());
        roomAgain.save_accounts(bigger);
        QCOMPARE(roomAgain.getAccounts(), bigger);
    }
};

int main(int argc, char *argv[])
{
    PrivateMounts::enter(); // before any thread: the mounts of the test stay in the process
    QCoreApplication app(argc, argv);
    TestStorageFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storagefaults.moc"
