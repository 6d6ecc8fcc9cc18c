#pragma once

#include <QFuture>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class SipPhone;

// The engine's side of the settings screens: the sound devices it sees and uses, its own log, the SIP
// library's version. GUI thread; nothing here waits for the engine (the results come back as futures
// to continue on the GUI thread). Created at start-up by the main window with the process-wide engine;
// the engine outlives it.
class EngineSettings : public QObject {
    Q_OBJECT
public:
    explicit EngineSettings(SipPhone *phone, QObject *parent = nullptr);

    // The engine rescans the sound cards: "playback" and "capture" to the device names; empty lists
    // without an engine.
    QFuture<QMap<QString, QStringList>> audioDevices();
    // The stored device choice and microphone gain go to the engine.
    void applySoundDevices();
    // The core's log follows the stored debug switch (and its files go when it was switched off).
    void applyCoreLog();
    // The SIP library's version text: asked of the engine once, then known (it cannot change while
    // the program runs); the about and licence pages both show it.
    QFuture<QString> sipLibraryVersion();

Q_SIGNALS:
    // The system's sound devices changed (the main window watches them): lists shown are stale.
    void devicesChanged();

private:
    QPointer<SipPhone> m_phone;
    QString m_sipLibraryVersion; // empty until the engine told it
};
