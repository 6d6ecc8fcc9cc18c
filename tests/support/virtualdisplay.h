#pragma once

#include "peerprocess.h"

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

private:
    PeerProcess m_server;
    QString m_name;
    QString m_error;
};
