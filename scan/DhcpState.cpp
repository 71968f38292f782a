/*
 * Gives each DHCP kind its word; anything but pool or reserved reads "leased".
 */
#include "scan/DhcpState.h"

const char* DhcpKindText(TDhcpKind kind) {
    switch (kind) {
    case TDhcpKind::Pool:
        return "pool";
    case TDhcpKind::Reserved:
        return "reserved";
    case TDhcpKind::Leased:
        break;
    }
    return "leased";
}
