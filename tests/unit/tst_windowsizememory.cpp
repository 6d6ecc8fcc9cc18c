// Window sizes in data/default.ini: a size is written once; storing the same size again (the popup
// does at each call's end) leaves the file alone, a new size is written at once.

#include "app/windowsizememory.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestWindowSizeMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameSizeIsNotWrittenAgain_data()
    {
        QTest::addColumn<QSize>("second");
        QTest::addColumn<bool>("written");
        QTest::newRow("same size") << QSize(300, 500) << false;
        QTest::newRow("other width") << QSize(301, 500) << true;
        QTest::newRow("other height") << QSize(300, 499) << true;
    }
    void sameSizeIsNotWrittenAgain()
    {
        QFETCH(QSize, second);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("default.ini"));
        QSettings config(path, QSettings::IniFormat);

        WindowSizeMemory::store(&config, QStringLiteral("popup"), QSize(300, 500));
        QVERIFY(QFile::exists(path));
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("popup/W")).toInt(), 300);

        // Whether the second store writes the file shows in whether it comes back.
        QVERIFY(QFile::remove(path));
        WindowSizeMemory::store(&config, QStringLiteral("popup"), second);
        QCOMPARE(QFile::exists(path), written);
        QCOMPARE(WindowSizeMemory::stored(&config, QStringLiteral("popup"), QSize()), second);
        if (written) {
            QSettings reread(path, QSettings::IniFormat);
            QCOMPARE(reread.value(QStringLiteral("popup/W")).toInt(), second.width());
            QCOMPARE(reread.value(QStringLiteral("popup/H")).toInt(), second.height());
        }
    }
};

QTEST_GUILESS_MAIN(TestWindowSizeMemory)
#include "tst_windowsizememory.moc"
