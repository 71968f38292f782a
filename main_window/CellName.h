#pragma once

#include "scan/dhcp/DhcpState.h"

#include <QString>

#include <string_view>

// The name assistive tools read for a result cell: its address (or its number before the first
// search), its state and its host's name: "10.77.0.5, in use, host05.lab", "10.77.0.6, free";
// a free one a DHCP server holds (dhcp) is not said to be free: "10.77.0.7, no answer, in a
// DHCP pool".
QString CellAccessibleName(std::string_view address, std::string_view text,
                           TDhcpState dhcp = TDhcpState::None);
