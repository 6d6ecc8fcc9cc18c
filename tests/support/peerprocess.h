#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

// One external test peer process (kamailio, sipp, baresip), owned by the
// fixture that started it and stopped by its own PID: SIGTERM first, SIGKILL
// if it does not end within the grace time. Lives on the test thread; the
// waits spin the process object's own wait functions, no event loop needed.
class PeerProcess
{
public:
    explicit PeerProcess(const QString &name);
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // Keeps the program's standard input open for write() (a console peer driven by commands);
    // otherwise it reads /dev/null. Set before start().
    void setInteractive(bool on) { m_interactive = on; }
    // Runs in the child between fork and exec (e.g. entering a test's network namespace). Set before
    // start().
    void setChildSetup(std::function<void()> setup) { m_process.setChildProcessModifier(std::move(setup)); }
    // Writes to the standard input of an interactive peer; false when it is not running.
    bool write(const QByteArray &data);

    // Starts the program. Output (stdout and stderr merged) is collected in
    // memory, or written to outputFile when one is given (for chatty peers).
    bool start(const QString &program, const QStringList &arguments, const QString &workDir,
               const QString &outputFile = QString());

    // Waits until the collected output matches; false on timeout or exit.
    bool waitForOutput(const QRegularExpression &pattern, int timeoutMs);
    // All output so far (from memory or from the output file).
    QString output();

    bool waitForFinished(int timeoutMs);
    bool isRunning() const;
    // Exit code of a normal exit; -1 while running, after a crash or a kill.
    int exitCode() const;
    qint64 pid() const;
    void stop(int graceMs = 3000);

    // Program, arguments and the output tail: for failure messages.
    QString describe();

private:
    void collect();

    QString m_name;
    QString m_commandLine;
    QString m_outputFile;
    QProcess m_process;
    QByteArray m_output;
    bool m_interactive = false;
};
