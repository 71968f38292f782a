#pragma once

#include "platform/net/DeviceFacts.h"
#include "platform/net/NetInterfaces.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Names that devices give for themselves (multicast DNS, UPnP descriptions, NetBIOS node
// status): what every way of asking shares. Addresses are IPv4 in network byte order.
namespace DeviceNameTimings {
using namespace std::chrono_literals;
// Every question goes out at once and again, to whoever has not answered, after this; a
// responder answers within a few tens of milliseconds.
inline constexpr auto Resend = 400ms;
// Answers are taken until then, counted from the first question.
inline constexpr auto Window = 1200ms;
} // namespace DeviceNameTimings

enum class TDeviceNameSource { Mdns, Upnp, Netbios };

// A name, or what a device said of itself, or both; an empty name names nothing.
struct TDeviceName {
    std::uint32_t Address = 0;
    TDeviceNameSource Source = TDeviceNameSource::Mdns;
    std::string Name;
    TDeviceFacts Facts;
};

struct TDeviceNameRequest {
    std::vector<std::uint32_t> InUse;    // the addresses to name
    std::vector<std::uint32_t> Answered; // those of them that answered ARP in this run
};

// Where the questions may go: the one link of the scanned network and the addresses on it.
struct TDeviceQueryPlan {
    unsigned IfIndex = 0;
    std::uint32_t IfAddress = 0;
    std::vector<std::uint32_t> Multicast; // asked about on the link's multicast group
    std::vector<std::uint32_t> Unicast;   // asked directly: answered ARP, lie on the link
};

// The link is the one of the first address in use that lies on a directly connected subnet;
// addresses on other links, and the machine's own addresses for the direct questions, are
// left out. nullopt when no address lies on a link.
std::optional<TDeviceQueryPlan> PlanDeviceQuery(const TNetInterfaces& interfaces,
                                                const TDeviceNameRequest& request);
