#pragma once

#include <QString>

// How the engine finds its files and media. The defaults are the program's: the program directory is
// the current directory (set at start-up) and the data directory is AppPaths::dataDir().
// Tests point both at temporary directories and give a play file, because a machine without a sound
// card carries no RTP otherwise and the core ends such calls after its no-RTP timeout.
struct SipPhoneOptions {
    // Holds the installed "linphonerc" and "share/sounds". Empty: the current directory.
    QString programDir;
    // Holds the writable "linphonerc" copy, the core's own files and "logs". Empty: AppPaths::dataDir().
    QString dataDir;
    // When not empty, calls stream from this 16-bit WAV file and to no sound card (headless media);
    // it is also the music the far end hears while we hold it.
    QString playFile;
    // Longest sleep of the engine loop while no call exists and no REGISTER is under way: the loop also
    // wakes at once for posted work and for a datagram on the core's SIP sockets, so this only paces
    // the core's slow timers (registration refresh, its once-a-second checks). During calls and
    // registrations the loop turns every 20 ms.
    int idleWaitMs = 500;
    // How long an incoming call rings before the core declines it (it counts as missed then).
    int incomingTimeoutS = 600;
};
