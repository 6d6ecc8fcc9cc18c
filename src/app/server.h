#pragma once

#include <QObject>
#include <QPointer>

class LinkTarget;
class QLocalServer;
class QLocalSocket;

// The running instance's socket: a second start connects and sends its arguments as one UTF-8 text,
// which goes to the link handler; the answer is "OK". Only this user may connect: any other local
// user could otherwise make this user's phone dial. GUI thread.
class Server : public QObject {
    Q_OBJECT
public:
    Server(const QString &name, LinkTarget *target, QObject *parent = nullptr);
    ~Server() override;

    bool isListening() const;

    // The longest text one connection may send (a second start's arguments, joined by "&").
    static constexpr qint64 kMaxMessageBytes = 8 * 1024;
    // A connection that sends nothing for this long is closed.
    static constexpr int kIdleTimeoutMs = 10000;

private Q_SLOTS:
    void solt_socket_new_connection();
    void solt_ready_read_handler();

private:
    QLocalServer *mServer;
    QPointer<QLocalSocket> mSocket;
    LinkTarget *m_target;
};
