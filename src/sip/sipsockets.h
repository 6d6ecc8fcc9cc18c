#pragma once

#include <vector>

// The SIP core reads its network sockets only inside linphone_core_iterate and offers no way to learn
// them, so the engine finds them itself to sleep until one becomes readable: the process's UDP
// sockets bound to the core's SIP port (IPv4 and IPv6).
//
// Thread: any; the engine thread calls it after the core has started and whenever a socket it watches
// has gone (the core re-creates its listening points on network changes). Linux reads /proc/self/fd;
// elsewhere the list is empty and the engine falls back to its fixed wait.
namespace SipSockets {
std::vector<int> udpSocketsOnPort(int port);
}
