#pragma once

// Where the DHCP servers keep what they know, and all of it read into one knowledge.
#include "scan/dhcp/DhcpKnowledge.h"
#include "scan/dhcp/ServerConfig.h"

#include <string>
#include <vector>

struct TDhcpSourcePaths {
    std::vector<std::string> LeaseFiles;  // dnsmasq's, ISC dhcpd's or Kea's: told by the text
    std::vector<std::string> ConfigFiles; // dnsmasq's or ISC dhcpd's: told by the file's name
    std::vector<std::string> KeaSockets;
};

// Where the servers of Debian keep them.
TDhcpSourcePaths DefaultDhcpSources();

struct TDhcpReading {
    TDhcpKnowledge Knowledge;
    // One per source given or found that could not be read or parsed: what it knows is unknown.
    std::vector<std::string> Warnings;
};

// Every source given, then every default one that exists and may be read (one the user cannot
// read is passed over in silence, so a user without the right to see it is not warned on every
// run). A source that fails gives a warning and no knowledge, never a partial one.
TDhcpReading ReadDhcpSources(const TDhcpSourcePaths& given, const TDhcpSourcePaths& defaults);

// The file system's files, with a size bound; only regular files are read (a FIFO or a device
// would hang the reading).
TConfigFiles SystemConfigFiles();
