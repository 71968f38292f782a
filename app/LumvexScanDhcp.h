#pragma once

#include <string>

// --dhcp-servers: one DHCPDISCOVER on the interface (empty: the local address's), every server
// that offered on stdout. Exit 0 one server, 3 more than one (warned on stderr), 1 none or the
// question could not be asked.
int AskDhcpServersCommand(const std::string& interface);
