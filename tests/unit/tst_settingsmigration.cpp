#include "base/logger.h"
#include "platform/registryvalues.h"
#include "platform/settingsmigration.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The per-user settings file under the product's name and the one of earlier builds, as real files in
// a temporary XDG_CONFIG_HOME, read and written through the program's own entry point
// (RegistryValues), with the program log in a temporary directory.
class TestSettingsMigration : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;
    QTemporaryDir m_logs;
    std::unique_ptr<Logger> m_logger;

    QString oldFile() const { return RegistryValues::earlierSettingsFile(m_config.path()); }
    QString newFile() const { return RegistryValues::settingsFile(m_config.path()); }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString log() const { return QString::fromUtf8(readFile(m_logger->filePath())); }
    QVariantMap newValues() const
    {
        QSettings settings(newFile(), QSettings::IniFormat);
        QVariantMap values;
        for (const QString &key : settings.allKeys())
            values.insert(key, settings.value(key));
        return values;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_config.isValid() && m_logs.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        m_logger = std::make_unique<Logger>(m_logs.path());
        Logger::setDefault(m_logger.get());
    }
    void cleanup()
    {
        Logger::setDefault(nullptr);
        m_logger.reset();
        QDir(m_config.path()).removeRecursively();
        QDir().mkpath(m_config.path());
        QDir(m_logs.path()).removeRecursively();
        QDir().mkpath(m_logs.path());
    }

    // The file lies in the configuration directory that the environment names, under the product's
    // name; without an older file nothing else is written there and nothing is logged.
    void fileCarriesTheProductsName()
    {
        RegistryValues::setRun(QStringLiteral("1"));
        QCOMPARE(newFile(), m_config.path() + QStringLiteral("/vantuai/vantuai.conf"));
        QCOMPARE(readFile(newFile()), QByteArray("[General]\nRun=1\n"));
        QCOMPARE(QDir(m_config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("vantuai")});
        QVERIFY2(!log().contains(QLatin1String("[settings]")), qPrintable(log()));
    }

    void takeOver_data()
    {
        QTest::addColumn<QByteArray>("oldContent");
        QTest::addColumn<QByteArray>("newContent"); // empty: no file yet
        QTest::addColumn<QVariantMap>("expected");   // the new file's values, the record aside
        QTest::addColumn<QString>("logLine");

        const QByteArray old = "[General]\nRun=1\nLegacy=from an earlier build\n";
        QTest::newRow("first start after the update") << old << QByteArray()
            << QVariantMap{{"Run", "1"}, {"Legacy", "from an earlier build"}}
            << QStringLiteral("took 2 value(s) from the settings file of an earlier version, %1, into %2 (0 newer "
                              "value(s) kept); the old file is left as it is");
        QTest::newRow("newer values stay") << old << QByteArray("[General]\nRun=0\n")
            << QVariantMap{{"Run", "0"}, {"Legacy", "from an earlier build"}}
            << QStringLiteral("took 1 value(s) from the settings file of an earlier version, %1, into %2 (1 newer "
                              "value(s) kept); the old file is left as it is");
        QTest::newRow("malformed old file") << QByteArray("[General\nRun=1\nthis line sets nothing\n\xff\xfe\x01")
            << QByteArray("[General]\nRun=0\n") << QVariantMap{{"Run", "0"}}
            << QStringLiteral("the settings file of an earlier version, %1, cannot be read (malformed); nothing was "
                              "taken from it and it is left as it is");
    }

    // The old file is read on the first access, its values go where the new file has none, and the old
    // file stays byte for byte as it was, malformed or not. The log says what happened, with both paths.
    void takeOver()
    {
        QFETCH(QByteArray, oldContent);
        QFETCH(QByteArray, newContent);
        QFETCH(QVariantMap, expected);
        QFETCH(QString, logLine);
        writeFile(oldFile(), oldContent);
        if (!newContent.isEmpty())
            writeFile(newFile(), newContent);

        QCOMPARE(RegistryValues::run(), expected.value("Run").toString());

        expected.insert(QLatin1String(SettingsMigration::takenFromKey), oldFile());
        QCOMPARE(newValues(), expected);
        QCOMPARE(readFile(oldFile()), oldContent);
        QVERIFY2(log().contains(logLine.arg(oldFile(), newFile())), qPrintable(log()));
    }

    // Once read, the old file is not read again: a value added to it later is not taken, and nothing
    // more is logged. The program's own writes go on in the new file only.
    void oldFileIsReadOnce()
    {
        writeFile(oldFile(), "[General]\nRun=1\n");
        RegistryValues::setRun(QStringLiteral("1"));
        const QString firstLog = log();
        QCOMPARE(firstLog.count(QLatin1String("[settings]")), 1);

        writeFile(oldFile(), "[General]\nRun=1\nAddedLater=x\n");
        RegistryValues::setRun(QStringLiteral("0"));
        QCOMPARE(RegistryValues::run(), QStringLiteral("0"));
        QVERIFY(!newValues().contains(QStringLiteral("AddedLater")));
        QCOMPARE(readFile(oldFile()), QByteArray("[General]\nRun=1\nAddedLater=x\n"));
        QCOMPARE(log(), firstLog);
    }

    // A new file that cannot be written (its directory is a plain file) is logged, and the old file is
    // taken over on a later start that can write it.
    void unsavedTakeOverIsTriedAgain()
    {
        writeFile(oldFile(), "[General]\nRun=1\n");
        const QString blocker = m_config.path() + QStringLiteral("/vantuai");
        writeFile(blocker, "not a directory");
        {
            QSettings current(newFile(), QSettings::IniFormat);
            QCOMPARE(SettingsMigration::takeOver(oldFile(), current), SettingsMigration::Outcome::NotSaved);
        }
        QVERIFY2(log().contains(QStringLiteral("could not write %1 while taking over %2").arg(newFile(), oldFile())),
                 qPrintable(log()));

        QVERIFY(QFile::remove(blocker));
        QCOMPARE(RegistryValues::run(), QStringLiteral("1"));
        QCOMPARE(newValues(), (QVariantMap{{"Run", "1"}, {SettingsMigration::takenFromKey, oldFile()}}));
    }
};

QTEST_GUILESS_MAIN(TestSettingsMigration)
#include "tst_settingsmigration.moc"
