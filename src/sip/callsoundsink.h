#pragma once

#include <QObject>
#include <QString>

// What the engine asks of the call popup window's sound player: the hold music, the end-of-call
// sounds. Lives on the GUI thread; the engine never calls it directly but through GuiTarget, which
// queues each call to the sink's thread in the order the engine made them.
class CallSoundSink : public QObject {
    Q_OBJECT
public:
    static constexpr int LoopForever = -1;

    using QObject::QObject;

    // Plays a sound file (path relative to the program directory) `loops` times, or without end for
    // LoopForever; a new looping sound replaces the previous one.
    virtual void playSound(const QString &file, int loops) = 0;
    // Stops the looping sound, if one plays.
    virtual void stopLoopingSound() = 0;
};
