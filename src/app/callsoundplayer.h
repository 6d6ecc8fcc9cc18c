#pragma once

#include "sip/callsoundsink.h"

#include <QString>

class CallSoundOutput;
class QThread;
class SettingsStore;

// The popup window's player for call sounds (hold music, end tones), bound to the playback device the
// user's `playback` setting names, at volume 0.5. The engine reaches it queued through its sound sink
// (GuiTarget), so every call here runs on the GUI thread, in the engine's order; the sound itself
// plays on a thread of this player's own (CallSoundOutput), so the sound server never holds the GUI.
// It plays PCM .wav files itself: a media player would load a whole media framework (GStreamer,
// about 11 MiB of the program and 15 ms of the GUI thread at the first call) for three short files.
class CallSoundPlayer : public CallSoundSink {
    Q_OBJECT
public:
    explicit CallSoundPlayer(SettingsStore *settings, QObject *parent = nullptr);
    ~CallSoundPlayer() override;

    void playSound(const QString &file, int loops) override;
    void stopLoopingSound() override;

    // Builds the output again on the device the settings now name (the device list or the choice
    // changed).
    void rebuild();
    QString deviceDescription() const { return m_deviceDescription; }
    // The output on its thread; the tests wait on that thread through it.
    CallSoundOutput *output() const { return m_output; }

private:
    void create();
    void destroy();

    SettingsStore *m_settings;
    QThread *m_thread = nullptr;
    CallSoundOutput *m_output = nullptr;
    QString m_deviceDescription;
};
