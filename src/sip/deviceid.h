#pragma once

#include <QString>

// The device identifier the engine puts in the SIP identity and user agent, and the detail pages in
// theirs. Reads the system's state on each call; safe on any thread.
namespace DeviceId {

// 32 lower-case hex digits: MD5 of host name, the system's machine id and the hardware address
// of every interface that has one, in the system's order.
QString machineId();

} // namespace DeviceId
