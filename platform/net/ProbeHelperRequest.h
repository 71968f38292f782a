#pragma once

#include "platform/base/Result.h"
#include "platform/net/IPv6Address.h"
#include "platform/net/NetInterfaces.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What the probe helper is asked to do; every program may start it, so what it accepts is
// only what a scan, a check or a watch of a directly connected network needs, DHCP on the
// interface's link (listening to it, or asking its servers with one DHCPDISCOVER), and the
// IPv6 neighbours of the link: finding them, checking one address, hearing them.
enum class TProbeHelperMode {
    Scan,
    Check,
    Watch,
    DhcpListen,
    DhcpServers,
    FindIPv6,
    CheckIPv6,
    WatchIPv6
};

struct TProbeHelperRequest {
    TProbeHelperMode Mode = TProbeHelperMode::Scan;
    std::string Interface;
    // Scan: the network whose host addresses are probed (network byte order), and the most
    // requests a second (0: as fast as designed).
    std::uint32_t Network = 0;
    int PrefixLength = 32;
    int Rate = 0;
    // Check: the one address asked (network byte order).
    std::uint32_t Address = 0;
    // CheckIPv6: the one IPv6 address asked.
    TIPv6Address Address6{};
};

namespace ProbeHelperLimits {
// The widest network one scan asks, as a run's target is at most a /16.
inline constexpr int MinPrefixLength = 16;
inline constexpr int MaxRate = 1000000;
} // namespace ProbeHelperLimits

// The helper's command line:
//   scan INTERFACE NETWORK/LEN RATE | check INTERFACE ADDRESS | watch INTERFACE |
//   dhcp-listen INTERFACE | dhcp-servers INTERFACE | find6 INTERFACE |
//   check6 INTERFACE ADDRESS6 | watch6 INTERFACE
// read strictly: the words in that order and number, addresses as canonical dotted quads (an
// IPv6 one as canonical text, a host's unicast address), a
// network without host bits, numbers in plain decimal within their ranges.
TResult<TProbeHelperRequest> ParseProbeHelperArguments(std::span<const char* const> args);

// The command line that asks for request (without the program's name).
std::vector<std::string> ProbeHelperArguments(const TProbeHelperRequest& request);

// The link the request is for, as interfaces has it: an interface of that name that is up,
// carries ARP and has the network (or the address) on its directly connected subnet; for DHCP
// an Ethernet interface that is up. The reason otherwise; NotConnected for a network
// elsewhere, LinkDown for an interface set down.
TResult<const TNetInterface*> CheckProbeHelperRequest(const TProbeHelperRequest& request,
                                                      const TNetInterfaces& interfaces);

// The addresses a scan probes on link: the network's host addresses on link's subnet (for a
// /31 or /32, every address), network byte order.
std::vector<std::uint32_t> ProbeHelperTargets(const TProbeHelperRequest& request,
                                              const TNetInterface& link);

// The narrowest network that holds every address (network byte order, at least one), as a
// scan request takes it.
TProbeHelperRequest ScanRequestFor(const std::string& interface,
                                   const std::vector<std::uint32_t>& addresses, int rate);
