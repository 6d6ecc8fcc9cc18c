#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (session logout, Ctrl-C in a terminal) into an orderly quit of the event
// loop, so that start-up's normal end runs: the engine ends its calls, the instance marker is released
// and "Run" becomes "0". The signal handler only writes to a socket pair; the quit happens on the GUI
// thread. Does nothing on Windows.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};
