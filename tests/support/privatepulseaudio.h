#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A PulseAudio server of the test's own, with null sinks and sources as fake audio devices that a
// test can add and remove ("plug in", "unplug"). Start it before the Qt application object exists so
// that Qt Multimedia talks to it (PULSE_SERVER is set in this process's environment).
class PrivatePulseAudio {
public:
    PrivatePulseAudio();
    ~PrivatePulseAudio();

    // Starts the server; returns false (and says why in error()) when it could not.
    bool start();
    QString error() const { return m_error; }

    // A null sink (speaker) or null source (microphone) with the given description.
    bool addSink(const QString &name, const QString &description);
    bool addSource(const QString &name, const QString &description);
    bool remove(const QString &name);
    bool setDefaultSink(const QString &name);
    bool setDefaultSource(const QString &name);
    // The streams playing on the named sink now; -1 when the server could not be asked.
    int streamsOn(const QString &sinkName);
    // The server's process, for a test that makes it hang (SIGSTOP) and go on (SIGCONT).
    qint64 processId() const { return m_server.processId(); }

private:
    bool pactl(const QStringList &args, QString *out = nullptr);

    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_socket;
    QString m_error;
    QMap<QString, QString> m_modules; // device name -> module index
};
