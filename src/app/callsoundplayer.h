#pragma once

#include "sip/callsoundsink.h"

#include <QPointer>

class QAudioOutput;
class QMediaPlayer;
class SettingsStore;

// The popup window's player for call sounds (hold music, end tones), bound to the playback device the
// user's `playback` setting names, at volume 0.5. The engine reaches it queued through its sound sink
// (GuiTarget), so every call here runs on the GUI thread, in the engine's order.
class CallSoundPlayer : public CallSoundSink {
    Q_OBJECT
public:
    explicit CallSoundPlayer(SettingsStore *settings, QObject *parent = nullptr);
    ~CallSoundPlayer() override;

    void playSound(const QString &file, int loops) override;
    void stopLoopingSound() override;

    // Builds the player again on the device the settings now name (the device list or the choice
    // changed).
    void rebuild();
    QString deviceDescription() const { return m_deviceDescription; }
    QMediaPlayer *player() const { return m_player; }

private:
    void create();
    void destroy();

    SettingsStore *m_settings;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QString m_deviceDescription;
};
