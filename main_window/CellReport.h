#pragma once

#include "scan/dhcp/DhcpState.h"

#include <string_view>

class TqbCrt;

// Writes on the console, below what is there, what the cell of host hostNo says about its
// address: "IP:" with the prefix and number in silver, then the state: a free address a DHCP
// server holds (dhcp) is not said to be free to use.
void ReportCell(TqbCrt& crt, std::string_view scanPrefix, int hostNo, std::string_view text,
                TDhcpState dhcp = TDhcpState::None);
