#pragma once

#include <QtGlobal>

// Whether a TCP socket of this machine's network namespace is in the LISTEN state on port, on any
// local address, IPv4 or IPv6: read from the kernel's tables (/proc/net/tcp, /proc/net/tcp6), so it
// sees every process's sockets, not what an object under test believes about its own. Any thread.
bool tcpPortListening(quint16 port);
