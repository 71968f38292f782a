#pragma once

// The configurations of the DHCP servers: the pools they hand addresses out of and the
// addresses they keep for one client. A damaged file is refused as a whole.
#include "platform/base/Result.h"
#include "scan/dhcp/DhcpState.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TDhcpConfig {
    std::vector<TDhcpPool> Pools;
    std::vector<TDhcpReservation> Reservations;
};

// How a configuration reaches the files it names (dnsmasq's conf-file and conf-dir, dhcpd's
// include): the system's, or a test's own.
struct TConfigFiles {
    std::function<TResult<std::string>(const std::string& path)> Read;
    // The names of a folder's files, without the folder.
    std::function<TResult<std::vector<std::string>>(const std::string& folder)> List;
};

// Files included deeper than this are refused; a file already read is not read again, so an
// include loop ends.
constexpr int MostIncludeDepth = 8;

// Which server's configuration the file at path is, told by its first statement: dhcpd's end
// in ";" or open a block, dnsmasq's are "option[=value]" lines; then read as that.
TResult<TDhcpConfig> ParseServerConfig(const std::string& path, const TConfigFiles& files);

// dnsmasq's configuration: dhcp-range (the IPv4 ones that hand out addresses), dhcp-host with an
// IPv4 address, dhcp-hostsfile, conf-file and conf-dir followed.
TResult<TDhcpConfig> ParseDnsmasqConfig(const std::string& path, const TConfigFiles& files);
// ISC dhcpd's dhcpd.conf: range (in any subnet, shared network, pool or group), host with
// fixed-address and hardware ethernet, include followed.
TResult<TDhcpConfig> ParseIscConfig(const std::string& path, const TConfigFiles& files);
