#pragma once

// What a DHCP source says of an address, in the words --check prints after an address that is
// free on the wire.
#include "scan/dhcp/DhcpState.h"

#include <string>

// "reserved for MAC (NAME) in SOURCE", "leased to MAC (NAME) until TIME" (ISO 8601, UTC) or
// "inside the DHCP pool FIRST–LAST of SOURCE"; empty for no state.
std::string DhcpReasonText(const TDhcpAddressState& state);
