#pragma once

#include "platform/net/ArpService.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/PacketLink.h"
#include "platform/net/ProbeClock.h"

#include <stop_token>

// One ARP request for address sent to one station alone (its MAC the frame's destination, as
// the kernel refreshes a neighbour it knows): whether the device still answers there, asked
// without asking every device of the link. The reply is awaited StationReplyWindow. Needs
// CAP_NET_RAW in this process: Failed, with the reason, without it. address: network byte order.
TProbeResult ProbeStation(const TNetInterface& link, std::uint32_t address,
                          const TMacAddress& station,
                          const TArpLinkOpener& openLink = OpenPacketLink,
                          IProbeClock& clock = SteadyProbeClock(),
                          const std::stop_token& stop = {});
