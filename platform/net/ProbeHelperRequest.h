#pragma once

#include "platform/base/MacAddress.h"
#include "platform/base/Result.h"
#include "platform/net/IPv6Address.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/ProbeRate.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What the probe helper is asked to do; every program may start it, so what it accepts is
// only what a scan, a check, a watch or a wake of a directly connected network needs, DHCP on
// the interface's link (listening to it, or asking its servers with one DHCPDISCOVER), and the
// IPv6 neighbours of the link: finding them, checking one address, hearing them.
enum class TProbeHelperMode {
    Scan,
    Check,
    Watch,
    DhcpListen,
    DhcpServers,
    Wake,
    FindIPv6,
    CheckIPv6,
    WatchIPv6
};

struct TProbeHelperRequest {
    TProbeHelperMode Mode = TProbeHelperMode::Scan;
    std::string Interface;
    // Scan: the network whose host addresses are probed (network byte order), and how fast.
    std::uint32_t Network = 0;
    int PrefixLength = 32;
    TProbeRate Rate;
    // Scan, paced: the addresses with evidence of a device (network byte order), which get
    // every try.
    std::vector<std::uint32_t> Likely;
    // Check: the one address asked (network byte order). Wake: the address the sleeper had,
    // asked about once a second; 0 for none.
    std::uint32_t Address = 0;
    // Wake: the MAC of the machine to wake, a device's own.
    TMacAddress WakeMac{};
    // CheckIPv6: the one IPv6 address asked.
    TIPv6Address Address6{};
};

namespace ProbeHelperLimits {
// The widest network one scan asks, as a run's target is at most a /16.
inline constexpr int MinPrefixLength = 16;
} // namespace ProbeHelperLimits

// The helper's command line:
//   scan INTERFACE NETWORK/LEN RATE (N or N/Ws) [LIKELY (a bit per address, in hex)] | check
//   INTERFACE ADDRESS | watch INTERFACE | dhcp-listen INTERFACE | dhcp-servers INTERFACE |
//   wake INTERFACE MAC [ADDRESS] | find6 INTERFACE | check6 INTERFACE ADDRESS6 | watch6 INTERFACE
// read strictly: the words in that order and number, addresses as canonical dotted quads (an
// IPv6 one as canonical text, a host's unicast address), a network without host bits, numbers
// in plain decimal within their ranges, a MAC as MacText writes it.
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
                                   const std::vector<std::uint32_t>& addresses, TProbeRate rate);
