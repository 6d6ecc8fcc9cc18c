#pragma once

#include <QtGlobal>

// Hands out loopback ports for test peers (kamailio, sipp, baresip).
// A port is free on 127.0.0.1 for UDP and TCP when it is handed out, and never
// handed out twice by one test process, so peers started one after another
// cannot collide before they have bound their sockets. Any thread.
class FreePort
{
public:
    // First port of `span` consecutive ports that are all free (sipp's media
    // port uses the next ports as well). Returns 0 when none was found.
    static quint16 take(int span = 1);
};
