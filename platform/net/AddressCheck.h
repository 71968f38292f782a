#pragma once

#include "platform/net/ArpFrame.h"
#include "platform/net/LinkState.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/PacketArpService.h"

#include <chrono>
#include <functional>
#include <stop_token>

// The check before an address is assigned: each second the address-conflict probe (sender
// 0.0.0.0, so that no host learns a mapping from it) and an ordinary request from this
// machine's own address (for devices that answer only senders they can see). Any ARP packet
// the address sends means it is in use, requests included.
namespace AddressCheckTimings {
using namespace std::chrono_literals;
inline constexpr int ProbeCount = 3;
// One probe a second; a reply is taken until a second after the last.
inline constexpr auto ProbeInterval = 1000ms;
} // namespace AddressCheckTimings

// A who-has for targetIp from senderMac with sender address 0.0.0.0.
TArpFrameBytes BuildArpProbe(const TMacAddress& senderMac, std::uint32_t targetIp);

// Needs CAP_NET_RAW, in this process or in the probe helper: Failed, with the reason, without
// it, and for an address on no directly connected subnet (nothing is sent there). address:
// network byte order.
TProbeResult CheckAddress(std::uint32_t address);

// How the check asks on one link, for an address of its directly connected subnet.
using TLinkCheck = std::function<TProbeResult(const TNetInterface& link, std::uint32_t address)>;
// The same on given interfaces and way of asking. With readLink, the link's state is read
// before and after: a link down or without a carrier fails the check.
TProbeResult CheckAddressOn(const TNetInterfaces& interfaces, std::uint32_t address,
                            const TLinkCheck& checkOnLink, const TLinkStateReader& readLink = {});
// Asked in this process on links from openLink, timed by clock (recorded frames in tests).
TProbeResult CheckAddressOn(const TNetInterfaces& interfaces, std::uint32_t address,
                            const TPacketArpService::TLinkOpener& openLink, IProbeClock& clock,
                            const TLinkStateReader& readLink = {});
// The asking itself, on link: the probes and the replies they get; Failed at once on stop.
TProbeResult CheckAddressOnLink(const TNetInterface& link, std::uint32_t address,
                                const TPacketArpService::TLinkOpener& openLink, IProbeClock& clock,
                                const std::stop_token& stop = {});
