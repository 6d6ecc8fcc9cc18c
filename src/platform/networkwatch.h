#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class QSocketNotifier;

// Follows the machine's network: an interface going down or up, an address removed or added, a route
// changed. Linux: the kernel's route and address notifications (an rtnetlink socket watched by the
// event loop; nothing is polled). A burst of notifications (a link coming up brings its routes and
// addresses one after another) settles for kSettleMs; then the usable network is described again
// (every address of an interface that is up and running, link-local IPv6 left out, and the routes) and
// changed() is emitted when that description differs from the last one. Elsewhere the watch is idle
// (isWatching() false) and the SIP core keeps its own monitor.
//
// GUI thread (any thread with an event loop).
class NetworkWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 150;

    explicit NetworkWatch(QObject *parent = nullptr);
    ~NetworkWatch() override;

    bool isWatching() const { return m_fd >= 0; }
    // The usable network as described above, one sorted line per address or route.
    static QStringList describeNetwork();

Q_SIGNALS:
    // The usable network differs from the last description: `gone` and `added` are the lines that
    // differ (for the log).
    void changed(const QStringList &gone, const QStringList &added);

private:
    void readNotifications();
    void compare();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_settle;
    QStringList m_last;
};
