/*
 * Exposes the program as an MPRIS media player on the session bus only while a call rings or is
 * up, so that headset and media keys reach it. setCall stores the two call flags. When a call
 * appears, it exports the root and player adaptors on a fresh QObject; when the status changes
 * while exported, it sends PropertiesChanged; when neither flag is set, it withdraws the object
 * and name. Key presses arrive as D-Bus method calls on MprisPlayer, which forwards them to
 * playPause, play and stop; these map them to answerPressed or hangupPressed according to the
 * current flags.
 */
#include "platform/mpriscallkeys.h"

#include "base/logger.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace {
// Interface name carried in PropertiesChanged; it must match MprisPlayer's D-Bus Interface class
// info or clients ignore the update.
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// org.mpris.MediaPlayer2: who the player is. Nothing to raise or quit from a headset.
class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ no)
    Q_PROPERTY(bool CanRaise READ no)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    // Parenting the adaptor to the exported object makes Qt D-Bus serve its properties and slots
    // at that object's path and deletes it together with that object.
    explicit MprisRoot(QObject *exported)
        : QDBusAbstractAdaptor(exported)
    {
    }
    // One getter serves every boolean capability that is always false.
    bool no() const { return false; }
    QString identity() const { return QStringLiteral("ヴァントゥAI"); }
    QString desktopEntry() const { return QStringLiteral("vantuai"); }
    QStringList none() const { return {}; }
public Q_SLOTS:
    // Present because the interface defines them; CanRaise and CanQuit report false, so clients
    // should not call them.
    void Raise() {}
    void Quit() {}
};

// org.mpris.MediaPlayer2.Player: the call as a "track" that plays while connected.
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(double Volume READ one)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanControl READ yes)
public:
    // keys outlives this adaptor because the exported object is a child of keys.
    MprisPlayer(QObject *exported, MprisCallKeys *keys)
        : QDBusAbstractAdaptor(exported)
        , m_keys(keys)
    {
    }
    // Read on each property query, so it reflects the latest setCall.
    QString playbackStatus() const { return m_keys->playbackStatus(); }
    double one() const { return 1.0; }
    qlonglong position() const { return 0; }
    // A fixed track id gives clients one track to refer to; the call carries no other metadata.
    QVariantMap metadata() const
    {
        return {{QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/call")))}};
    }
    bool no() const { return false; }
    bool yes() const { return true; }
public Q_SLOTS:
    void PlayPause() { m_keys->playPause(); }
    void Play() { m_keys->play(); }
    void Stop() { m_keys->stop(); }
    // Pause, the navigation methods and OpenUri do nothing; only PlayPause, Play and Stop reach
    // the call.
    void Pause() {}
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath &, qlonglong) {}
    void OpenUri(const QString &) {}

private:
    MprisCallKeys *m_keys;
};
} // namespace

MprisCallKeys::MprisCallKeys(QObject *parent)
    : QObject(parent)
{
}

MprisCallKeys::~MprisCallKeys()
{
    leaveBus();
}

void MprisCallKeys::setCall(bool ringing, bool connected)
{
    // Computed before the flags are overwritten; it is used only when already on the bus, since a
    // freshly exported player is read with its current status.
    const bool statusChanged = ringing != m_ringing || connected != m_connected;
    m_ringing = ringing;
    m_connected = connected;
    // No call left: the name is released so a music player receives the keys again.
    if (!ringing && !connected) {
        leaveBus();
        return;
    }
    // If enterBus fails (no bus, name taken) isOnBus stays false, so the next setCall with a call
    // tries again.
    if (!isOnBus())
        enterBus();
    else if (statusChanged)
        announceStatus();
}

QString MprisCallKeys::playbackStatus() const
{
    // Connected is checked first: with a second call ringing during a connected one, the status
    // reads Playing.
    if (m_connected)
        return QStringLiteral("Playing");
    return m_ringing ? QStringLiteral("Paused") : QStringLiteral("Stopped");
}

void MprisCallKeys::playPause()
{
    // Ringing is checked first, so with both flags set PlayPause answers the ringing call rather
    // than hanging up.
    if (m_ringing)
        Q_EMIT answerPressed();
    else if (m_connected)
        Q_EMIT hangupPressed();
}

void MprisCallKeys::play()
{
    if (m_ringing)
        Q_EMIT answerPressed();
}

void MprisCallKeys::stop()
{
    // Stop declines while ringing and hangs up while connected; both leave as hangupPressed.
    if (m_ringing || m_connected)
        Q_EMIT hangupPressed();
}

void MprisCallKeys::enterBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Logged only on the first failed attempt; later calls retry silently.
        if (!m_noBusLogged)
            writeLog(QStringLiteral("[MprisCallKeys] no session bus: headset and media keys are not available"));
        m_noBusLogged = true;
        return;
    }
    // A separate object, not this, is registered, so only the two adaptors are exported and the
    // whole export goes away with one delete.
    auto *exported = new QObject(this);
    new MprisRoot(exported);
    new MprisPlayer(exported, this);
    // The object is registered before the name; if either step fails, both are undone so no
    // partial export remains.
    if (!bus.registerObject(QLatin1String(objectPath), exported)
        || !bus.registerService(QLatin1String(serviceName))) {
        bus.unregisterObject(QLatin1String(objectPath));
        delete exported;
        writeLog(QStringLiteral("[MprisCallKeys] cannot take ") + QLatin1String(serviceName) + QStringLiteral(": ")
                     + bus.lastError().message(),
                 2);
        return;
    }
    // Set only after both registrations succeed, so isOnBus means the name is held.
    m_exported = exported;
}

void MprisCallKeys::leaveBus()
{
    // Nothing exported (never entered or entering failed): nothing to undo, which also keeps the
    // destructor's call harmless.
    if (!m_exported)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QLatin1String(serviceName));
    bus.unregisterObject(QLatin1String(objectPath));
    // m_exported is a QPointer, so it turns null here and isOnBus reports false.
    delete m_exported;
}

void MprisCallKeys::announceStatus()
{
    // The standard properties signal from the object path: the interface, the changed properties,
    // and an empty list of invalidated ones.
    QDBusMessage changed = QDBusMessage::createSignal(QLatin1String(objectPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged"));
    changed << kPlayerInterface << QVariantMap{{QStringLiteral("PlaybackStatus"), playbackStatus()}}
            << QStringList();
    QDBusConnection::sessionBus().send(changed);
}

#include "mpriscallkeys.moc"
