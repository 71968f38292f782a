/*
 * Gives the lower-case text of a name source, with "address" for Address and for any value outside
 * the enumeration.
 */
#include "scan/NameSource.h"

const char* NameSourceText(TNameSource source) {
    switch (source) {
    case TNameSource::Dns:
        return "dns";
    case TNameSource::Mdns:
        return "mdns";
    case TNameSource::Netbios:
        return "netbios";
    case TNameSource::Upnp:
        return "upnp";
    case TNameSource::Dhcp:
        return "dhcp";
    case TNameSource::Address:
        break;
    }
    return "address";
}
