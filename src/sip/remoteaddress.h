#pragma once

#include <QString>

#include <linphone/core.h>

// The far end's address as the core hands it out. The engine writes the caller's details that the PBX
// sends onto it (organization, AI number, scenario as URI headers, the number as user) so that every
// screen reads one version of the party. URI headers and a user exist only in a SIP URI: a caller whose
// address has another scheme (tel:, or whatever a peer puts in From) has none, and the core's own
// functions read and write through the missing URI (a crash). Such an address keeps nothing written
// here and reads as empty. Engine thread, like every use of the core's objects.
namespace RemoteAddress {

QString header(const LinphoneAddress *address, const char *name);
void setHeader(LinphoneAddress *address, const char *name, const QString &value);
void setUser(LinphoneAddress *address, const QString &user);

} // namespace RemoteAddress
