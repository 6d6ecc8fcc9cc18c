#pragma once

#include <QString>

// Names of the single-instance marker and the instance socket. On Windows both are per user session
// by nature. Elsewhere the shared-memory key and the socket live in machine-wide places, so they carry
// the user: the socket sits in the user's private runtime directory (or is suffixed with the user id),
// and the marker key is suffixed with the user id, so that two users each run their own instance.
namespace InstanceNames {
QString markerKey();  // "RedavUV"
QString serverName(); // "RedavUVServer"
} // namespace InstanceNames
