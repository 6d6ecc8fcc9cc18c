#pragma once

#include "sip/windowsoundplayer.h"

#include <QObject>
#include <QPointer>

class QThread;

// Owns the key-tone worker: creates a WindowSoundPlayer and its thread for the first key, hands
// further keys to it while it plays, and deletes both when its queue has run empty. GUI thread.
class KeyTonePlayer : public QObject {
    Q_OBJECT
public:
    explicit KeyTonePlayer(WindowSoundPlayer::PlayFunction play = {}, QObject *parent = nullptr);
    ~KeyTonePlayer() override;

    void play(const QString &path);
    // The tone file for a keypad key ("0".."9", "*", "#"); empty for anything else.
    static QString toneFile(QChar key);

private:
    void startWorker(const QString &firstPath);
    void onFinished();

    WindowSoundPlayer::PlayFunction m_play;
    WindowSoundPlayer *m_player = nullptr;
    QThread *m_thread = nullptr;
    quint64 m_generation = 0;
};
