#pragma once

#include <QObject>

class QLocalSocket;

// A second start's side of the hand-over: connects to the running instance and sends its text.
// Lives only for one hand-over. GUI thread.
class Client : public QObject {
    Q_OBJECT
public:
    explicit Client(QObject *parent = nullptr);
    ~Client() override;

    // Waits at most timeoutMs for the connection.
    bool connectToServer(const QString &name, int timeoutMs = 30000);
    // Writes the text as UTF-8 and waits at most timeoutMs for the answer. True when the running
    // instance answered "OK" (it has the text); false when the text could not be written, the
    // connection closed or no answer came in time.
    bool send(const QString &text, int timeoutMs = 30000);

private:
    QLocalSocket *m_socket;
};
