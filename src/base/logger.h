#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

// The program log: one file "logger" in the log directory, rotated by day into logger1 (newest) to
// logger7 (oldest). Every line is written with its own open-append-close, so no handle stays open
// and each line is on disk at once. Called from the GUI thread and the engine thread: writes are
// serialised by one process-wide mutex so lines never interleave.
class Logger : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Performs the daily rotation before the first line of the run. The clock is a seam for tests.
    explicit Logger(const QString &logDir, Clock clock = {}, QObject *parent = nullptr);

    // Formats "[yyyy-MM-dd hh:mm:ss] text" and writes it. level: 1 information, 2 error; it is
    // neither written nor used to filter.
    void log(const QString &text, int level = 1);
    void write_log(const QString &line);

    QString filePath() const;

    // The logger that writeLog() forwards to; set by start-up, null when there is none.
    static void setDefault(Logger *logger);
    static Logger *defaultLogger();

private:
    void rotate();

    QString m_dir;
    Clock m_clock;
};

// Writes a line to the program log through the default logger; dropped when there is none.
// Safe on any thread.
void writeLog(const QString &text, int level = 1);
