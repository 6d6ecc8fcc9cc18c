/*
 * Tests how the data directory is chosen and the setup AppPaths::init performs. Data goes beside a
 * writable program directory, or under the per-user data home when the program directory is not
 * writable or carries the installed-copy marker. init also creates the data and logs folders and
 * removes group and other access from them. AppPaths keeps its result globally, so each test calls
 * init on its own temporary directory before reading anything.
 */
#include "base/apppaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestAppPaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choice()
    {
        // A writable program directory keeps data beside the program; otherwise the data home plus
        // vantuai/data is used.
        QCOMPARE(AppPaths::chooseDataDir("/opt/vantuai", true, "/home/u/.local/share"),
                 QStringLiteral("/opt/vantuai/data"));
        QCOMPARE(AppPaths::chooseDataDir("/usr/lib/vantuai", false, "/home/u/.local/share"),
                 QStringLiteral("/home/u/.local/share/vantuai/data"));
    }

    void writableProgramDirGetsPrivateDataAndLogs()
    {
        QTemporaryDir program;
        AppPaths::init(program.path());
        QCOMPARE(AppPaths::dataDir(), QDir(program.path()).absoluteFilePath("data"));
        QVERIFY(!AppPaths::usesPerUserLocation());
        QCOMPARE(AppPaths::logDir(), AppPaths::dataDir() + "/logs");
        QCOMPARE(AppPaths::dataFile("sftpdata"), AppPaths::dataDir() + "/sftpdata");
        // Both folders must exist and be owner-only: no group or other bits, and owner write kept.
        for (const QString &dir : {AppPaths::dataDir(), AppPaths::logDir()}) {
            QVERIFY(QFileInfo(dir).isDir());
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            QCOMPARE(QFile::permissions(dir) & others, QFile::Permissions());
            QVERIFY(QFile::permissions(dir) & QFile::WriteOwner);
        }
    }

    void installedCopyKeepsDataPerUserEvenWhenWritable()
    {
        QTemporaryDir program;
        QTemporaryDir home;
        // Points the per-user data home into a temporary directory so that the test never touches
        // the real one.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        QFile marker(program.filePath(AppPaths::installedCopyMarker));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        AppPaths::init(program.path());
        QCOMPARE(AppPaths::dataDir(), QDir(home.path()).absoluteFilePath("vantuai/data"));
        QVERIFY(AppPaths::usesPerUserLocation());
        QVERIFY(QFileInfo(AppPaths::logDir()).isDir());
        // init must create nothing in the program directory, so the marker remains its only entry.
        QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{AppPaths::installedCopyMarker});
    }

    void existingWorldReadableDataDirIsTightened()
    {
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkdir("data"));
        // This folder is made beforehand with wide permissions, so init must also tighten folders
        // it did not create itself.
        QVERIFY(QFile::setPermissions(program.filePath("data"), QFile::Permissions(0x7755)));
        AppPaths::init(program.path());
        QCOMPARE(QFile::permissions(program.filePath("data")) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
