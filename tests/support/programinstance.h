#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The real program in a process of its own, for tests of start-up and the instance hand-over.
// ProgramInstall copies the built executable, the libraries beside it and its share/ into a temporary
// program directory (the program keeps its data/ beside itself) with a private runtime directory for
// the instance socket; each ProgramInstance runs it offscreen. Tests that start the program take the
// ctest resource lock "program-instance": the single-instance marker belongs to the user, not to the
// test.
class ProgramInstall {
public:
    ProgramInstall();
    bool isValid() const { return m_valid; }
    QString programDir() const { return m_dir.path(); }
    QString executable() const;
    QString runtimeDir() const;
    QString logFile() const; // data/logs/logger
    QString readLog() const;
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

class ProgramInstance {
public:
    explicit ProgramInstance(const ProgramInstall &install);
    ~ProgramInstance();

    // Before start(): run on the given X display (":<n>") with the xcb platform and the program's own
    // rendering, as on a desk, instead of offscreen.
    void useDisplay(const QString &display);
    // Before start(): one more variable of the program's environment (or another value for one).
    void setEnvironmentValue(const QString &name, const QString &value);
    bool start(const QStringList &arguments = {});
    bool waitForFinished(int timeoutMs);
    bool isRunning() const;
    int exitCode() const;
    qint64 pid() const { return m_process.processId(); }
    // Output on stdout so far.
    QString standardOutput();
    void kill(); // SIGKILL, as a crash would end it
    void stop(); // SIGTERM, then SIGKILL

private:
    const ProgramInstall &m_install;
    QProcess m_process;
    QByteArray m_stdout;
};

// Waits (processing events) until the program log matches; false on timeout.
bool waitForLog(const ProgramInstall &install, const QRegularExpression &pattern, int timeoutMs);
