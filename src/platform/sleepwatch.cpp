/*
 * Subscribes on the system bus to the login manager's PrepareForSleep signal and turns its
 * argument into goingToSleep or wokeUp.
 */
#include "platform/sleepwatch.h"

#include <QDBusConnection>

SleepWatch::SleepWatch(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // Naming the service makes the bus deliver only that sender's signal; m_watching keeps whether
    // the subscription succeeded.
    m_watching =
        bus.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                    QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

void SleepWatch::onPrepareForSleep(bool start)
{
    if (start)
        Q_EMIT goingToSleep();
    else
        Q_EMIT wokeUp();
}
