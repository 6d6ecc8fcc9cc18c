#pragma once

#include <QObject>

// The machine's sleep as the login manager (systemd-logind) announces it on the system bus: the signal
// PrepareForSleep(true) before a suspension, PrepareForSleep(false) after the machine woke. Only the
// manager's own signal counts (sender org.freedesktop.login1). Without a system bus nothing happens.
// The bus is the one DBUS_SYSTEM_BUS_ADDRESS names when set (tests run a private one).
//
// GUI thread.
class SleepWatch : public QObject {
    Q_OBJECT
public:
    static constexpr const char *service = "org.freedesktop.login1";
    static constexpr const char *path = "/org/freedesktop/login1";
    static constexpr const char *interface = "org.freedesktop.login1.Manager";

    explicit SleepWatch(QObject *parent = nullptr);

    bool isWatching() const { return m_watching; }

Q_SIGNALS:
    void goingToSleep();
    void wokeUp();

private Q_SLOTS:
    void onPrepareForSleep(bool start);

private:
    bool m_watching = false;
};
