/*
 * Exercises Logger against a temporary directory: the bracketed timestamp line format with an
 * injected clock, appending on the same day, rotation into numbered generations when the file was
 * last modified on an earlier day, whole lines under two writer threads, and dropped lines when
 * the directory cannot be written. The free function writeLog goes through whatever
 * Logger::setDefault last installed, so tests that install a default reset it to nullptr before
 * their Logger goes out of scope.
 */
#include "base/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
// Returns a marker instead of an empty string so that a missing file cannot pass as an empty one
// in comparisons.
QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

// Closing after the write flushes the content first, so no later write can move the modification
// time set on the reopened file. QVERIFY in a void helper only returns from the helper: a failure
// is recorded but the caller carries on.
void writeFile(const QString &path, const QByteArray &content, const QDateTime &modified)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}
} // namespace

class TestLogger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineFormat()
    {
        QTemporaryDir dir;
        const QDateTime at(QDate(2024, 1, 2), QTime(9, 5, 7));
        // The injected clock gives every line the same timestamp; the second argument to log does
        // not show in the output, as the expected text proves.
        Logger logger(dir.path(), [at] { return at; });
        logger.log(QStringLiteral("x"), 1);
        logger.log(QStringLiteral("通話中 error"), 2);
        QCOMPARE(readAll(dir.filePath("logger")),
                 QStringLiteral("[2024-01-02 09:05:07] x\n[2024-01-02 09:05:07] 通話中 error\n"));
    }

    void sameDayAppends()
    {
        QTemporaryDir dir;
        // A modification time from today means no rotation: the old content stays and the new line
        // is appended after it.
        writeFile(dir.filePath("logger"), "old\n", QDateTime::currentDateTime());
        Logger logger(dir.path());
        logger.log(QStringLiteral("new"));
        QVERIFY(!QFile::exists(dir.filePath("logger1")));
        const QString text = readAll(dir.filePath("logger"));
        QVERIFY(text.startsWith(QStringLiteral("old\n[")));
        QVERIFY(text.endsWith(QStringLiteral("] new\n")));
    }

    void nextDayRotatesAllGenerations()
    {
        QTemporaryDir dir;
        const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
        // With logger and logger1 to logger7 all from yesterday, each file moves up one number:
        // logger becomes logger1, logger1 (gen1) becomes logger2, up to logger7 holding gen6; gen7
        // is dropped and no logger8 appears.
        writeFile(dir.filePath("logger"), "current", yesterday);
        for (int n = 1; n <= 7; ++n)
            writeFile(dir.filePath(QStringLiteral("logger%1").arg(n)), "gen" + QByteArray::number(n),
                      yesterday);

        Logger logger(dir.path());
        QVERIFY2(!QFile::exists(dir.filePath("logger")), "no logger until the first line");
        QCOMPARE(readAll(dir.filePath("logger1")), QStringLiteral("current"));
        for (int n = 2; n <= 7; ++n)
            QCOMPARE(readAll(dir.filePath(QStringLiteral("logger%1").arg(n))),
                     QStringLiteral("gen%1").arg(n - 1));
        QVERIFY(!QFile::exists(dir.filePath("logger8")));

        logger.log(QStringLiteral("first"));
        QVERIFY(readAll(dir.filePath("logger")).endsWith(QStringLiteral("] first\n")));
    }

    void nextDayWithGaps()
    {
        // Only logger and logger2 exist: logger2 moves to logger3, logger to logger1.
        QTemporaryDir dir;
        // Any earlier day triggers rotation, not only the day before.
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        writeFile(dir.filePath("logger"), "a", old);
        writeFile(dir.filePath("logger2"), "b", old);
        Logger logger(dir.path());
        QCOMPARE(readAll(dir.filePath("logger1")), QStringLiteral("a"));
        QCOMPARE(readAll(dir.filePath("logger3")), QStringLiteral("b"));
        QVERIFY(!QFile::exists(dir.filePath("logger2")));
    }

    void concurrentWritersKeepLinesWhole()
    {
        QTemporaryDir dir;
        Logger logger(dir.path());
        // 400 lines of more than 200 characters from each thread make interleaved writes likely,
        // so a missing lock would show as broken lines.
        constexpr int kLines = 400;
        const QString padding(200, QLatin1Char('z'));
        auto writer = [&](QChar tag) {
            return QThread::create([&, tag] {
                for (int i = 0; i < kLines; ++i)
                    logger.log(QString(tag) + QString::number(i) + padding);
            });
        };
        std::unique_ptr<QThread> a(writer(QLatin1Char('A'))), b(writer(QLatin1Char('B')));
        a->start();
        b->start();
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));

        const QStringList lines = readAll(dir.filePath("logger")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2 * kLines);
        const QRegularExpression shape(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] [AB]\\d+z{200}$"));
        QSet<QString> seen;
        for (const QString &line : lines) {
            QVERIFY2(shape.match(line).hasMatch(), qPrintable(line.left(80)));
            // The prefix "[yyyy-MM-dd hh:mm:ss] " is 22 characters and the padding 200, so mid
            // keeps just the tag and counter, such as A17; 800 distinct values mean no line was
            // lost or duplicated.
            seen.insert(line.mid(22, line.size() - 22 - 200));
        }
        QCOMPARE(seen.size(), 2 * kLines);
    }

    // A log that cannot be written drops its lines and leaves the program going; nothing is kept back
    // or cached: the lines written once the directory is there land, and only those.
    void unwritableDirectoryDropsLinesUntilItIsWritable()
    {
        QTemporaryDir dir;
        const QString logDir = dir.filePath("blocked");
        // A regular file where the log directory should be: nothing can be created below it, even as
        // root (permissions would not stop root).
        writeFile(logDir, "not a directory", QDateTime::currentDateTime());
        // Constructing on a path that is a file must not stop the program; the same Logger is used
        // again once the directory exists.
        Logger logger(logDir);
        Logger::setDefault(&logger);
        logger.log(QStringLiteral("lost"));
        writeLog(QStringLiteral("lost too"));
        // Nothing was made in the file's place, and the file is untouched.
        QVERIFY(QFileInfo(logDir).isFile());
        QCOMPARE(readAll(logDir), QStringLiteral("not a directory"));
        // Only the blocking file exists in the parent, so the Logger made no fallback file or
        // directory beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"blocked"});

        // The directory appears: the next line is written, the dropped ones do not come back.
        QVERIFY(QFile::remove(logDir));
        QVERIFY(QDir().mkpath(logDir));
        writeLog(QStringLiteral("kept"));
        Logger::setDefault(nullptr);
        const QString text = readAll(logger.filePath());
        // The single newline is what rules out the two earlier lines being written late.
        QVERIFY2(text.endsWith(QStringLiteral("] kept\n")) && text.count(QLatin1Char('\n')) == 1, qPrintable(text));
    }

    void writeLogWithoutLoggerDrops()
    {
        QTemporaryDir dir;
        Logger::setDefault(nullptr);
        // With no default installed, writeLog does nothing and the call returns normally.
        writeLog(QStringLiteral("dropped"));
        Logger logger(dir.path());
        Logger::setDefault(&logger);
        writeLog(QStringLiteral("kept"), 2);
        Logger::setDefault(nullptr);
        const QString text = readAll(dir.filePath("logger"));
        QVERIFY(text.endsWith(QStringLiteral("] kept\n")));
        QVERIFY(!text.contains(QStringLiteral("dropped")));
    }
};

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
