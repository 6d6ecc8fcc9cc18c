#pragma once

#include "peerprocess.h"

#include <QImage>
#include <QString>

// An X server of the caller's own (Xvfb, no TCP, no other client), for running the real program as
// it runs on a desk: the xcb platform and the program's own choice of rendering, instead of the
// offscreen platform that the other GUI tests use. Stopped by its PID when this object goes.
class VirtualDisplay {
public:
    VirtualDisplay();

    // Starts the server on the first free display number from :100; false (and error()) when none
    // could be started.
    bool start();
    QString name() const { return m_name; } // ":<number>", for DISPLAY
    QString error() const { return m_error; }

    // After start(): a window manager on the display (openbox, as a desktop has one: frames, minimising,
    // the taskbar's activation through _NET_ACTIVE_WINDOW). False (and error()) when it did not come up.
    bool startWindowManager();
    // Runs an X client (xdotool, xprop, ...) on this display and returns its standard output; exitCode
    // gets its exit status (-1 when it did not run or finish within 20 s).
    QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr) const;

    // What the server shows on its screen now, as a user sees it (screen_grab); kept as a PNG in file
    // for a look after a failure. A null image when it could not be read.
    QImage grab(const QString &file) const;

private:
    PeerProcess m_server;
    PeerProcess m_windowManager;
    QString m_name;
    QString m_error;
};
