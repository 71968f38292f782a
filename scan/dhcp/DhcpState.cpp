/*
 * Turns a DHCP state into its plain word, with an empty text for None.
 */
#include "scan/dhcp/DhcpState.h"

std::string_view DhcpStateText(TDhcpState state) {
    switch (state) {
    case TDhcpState::Pool:
        return "pool";
    case TDhcpState::Leased:
        return "leased";
    case TDhcpState::Reserved:
        return "reserved";
    case TDhcpState::None:
        break;
    }
    return {};
}
