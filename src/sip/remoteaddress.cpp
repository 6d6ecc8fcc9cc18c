/*
 * Reads and writes URI headers and the user of a core address, acting only when the address is
 * non-null and a SIP URI.
 */
#include "sip/remoteaddress.h"

namespace RemoteAddress {

QString header(const LinphoneAddress *address, const char *name)
{
    // A non-SIP or null address yields an empty QString, so it reads the same as one without the
    // header.
    return address && linphone_address_is_sip(address) ? QString::fromUtf8(linphone_address_get_header(address, name))
                                                        : QString();
}

void setHeader(LinphoneAddress *address, const char *name, const QString &value)
{
    if (address && linphone_address_is_sip(address))
        linphone_address_set_header(address, name, value.toUtf8().constData());
}

void setUser(LinphoneAddress *address, const QString &user)
{
    if (address && linphone_address_is_sip(address))
        linphone_address_set_username(address, user.toUtf8().constData());
}

} // namespace RemoteAddress
