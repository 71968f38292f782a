#pragma once

#include "platform/net/ArpFrame.h"
#include "platform/net/ArpServiceBase.h"

#include <chrono>

// The check before an address is assigned, as the address-conflict probe makes it: ARP requests
// whose sender address is 0.0.0.0, so that no host learns a mapping from them and even one that
// ignores requests from senders it does not know answers.
namespace AddressCheckTimings {
using namespace std::chrono_literals;
inline constexpr int ProbeCount = 3;
// One probe a second; a reply is taken until a second after the last.
inline constexpr auto ProbeInterval = 1000ms;
} // namespace AddressCheckTimings

// A who-has for targetIp from senderMac with sender address 0.0.0.0.
TArpFrameBytes BuildArpProbe(const TMacAddress& senderMac, std::uint32_t targetIp);

// Needs CAP_NET_RAW: Failed, with the reason, without it, and for an address on no directly
// connected subnet (nothing is sent there). address: network byte order.
TProbeResult CheckAddress(std::uint32_t address);
