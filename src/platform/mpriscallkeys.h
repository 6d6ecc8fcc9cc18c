#pragma once

#include <QObject>
#include <QPointer>

// The headset's call button and the keyboard's media keys. Desktops route them to the media player
// that owns an MPRIS name on the session bus; while a call rings or is up the program is that player
// (org.mpris.MediaPlayer2.vantuai), and it leaves the bus when no call is left, so that it never takes
// the keys from a music player at other times.
//
//   ringing:   PlayPause or Play answers, Stop declines;
//   connected: PlayPause or Stop hangs up; other keys do nothing.
//
// The keys only raise signals; the owner routes them to the in-call page's buttons, so that a key does
// exactly what the button does. Without a session bus nothing happens (logged once).
// GUI thread.
class MprisCallKeys : public QObject {
    Q_OBJECT
public:
    static constexpr const char *serviceName = "org.mpris.MediaPlayer2.vantuai";
    static constexpr const char *objectPath = "/org/mpris/MediaPlayer2";

    explicit MprisCallKeys(QObject *parent = nullptr);
    ~MprisCallKeys() override;

    // The engine's call as the screens see it: `ringing` an incoming call waits for an answer,
    // `connected` a call is up (also held). Neither: the name leaves the bus.
    void setCall(bool ringing, bool connected);
    bool isOnBus() const { return m_exported != nullptr; }

    // Called by the exported player object (D-Bus method calls).
    void playPause();
    void play();
    void stop();
    QString playbackStatus() const;

Q_SIGNALS:
    void answerPressed();
    // Declines a ringing call or hangs up a connected one.
    void hangupPressed();

private:
    void enterBus();
    void leaveBus();
    void announceStatus();

    bool m_ringing = false;
    bool m_connected = false;
    QPointer<QObject> m_exported;
    bool m_noBusLogged = false;
};
