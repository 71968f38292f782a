#pragma once

#include "platform/net/MdnsServices.h"
#include "platform/net/NetInterfaces.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

// Names that devices give for themselves: multicast DNS, UPnP descriptions and NetBIOS node
// status. Addresses are IPv4 in network byte order.
namespace DeviceNameTimings {
using namespace std::chrono_literals;
// Every question goes out at once and again, to whoever has not answered, after this; a
// responder answers within a few tens of milliseconds.
inline constexpr auto Resend = 400ms;
// Answers are taken until then, counted from the first question.
inline constexpr auto Window = 1200ms;
} // namespace DeviceNameTimings

enum class TDeviceNameSource { Mdns, Upnp, Netbios };

struct TDeviceName {
    std::uint32_t Address = 0;
    TDeviceNameSource Source = TDeviceNameSource::Mdns;
    std::string Name;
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

enum class TDeviceSocket { Mdns, Netbios };

// The receive path: takes one datagram and gives the name in it when it is an answer from an
// address that was asked, about itself, from the protocol's port. A machine-like mDNS name of
// a device asked directly is held, and its service instance given when one is found.
class TDeviceAnswers {
public:
    explicit TDeviceAnswers(const TDeviceQueryPlan& plan);

    // The NetBIOS transaction id of the question to address.
    std::uint16_t NetbiosId(std::uint32_t address) const;
    std::optional<TDeviceName> Take(TDeviceSocket socket, std::uint32_t from,
                                    std::uint16_t fromPort, std::span<const std::byte> bytes);
    bool Named(TDeviceNameSource source, std::uint32_t address) const;
    // A device that named itself machine-like is asked for its services' names instead.
    TMdnsInstances& Instances() { return FInstances; }

private:
    TMdnsInstances FInstances;
    std::set<std::uint32_t> FMulticast;
    std::set<std::uint32_t> FUnicast;
    std::map<std::uint32_t, std::uint16_t> FNetbiosIds;
    std::set<std::pair<TDeviceNameSource, std::uint32_t>> FNamed;
};

class IDeviceNameService {
public:
    virtual ~IDeviceNameService() = default;
    // Asks the devices and calls found for each name, for about DeviceNameTimings::Window,
    // less when stop is set. Blocks the calling thread meanwhile.
    virtual void Query(const TDeviceNameRequest& request,
                       const std::function<void(const TDeviceName&)>& found,
                       const std::atomic<bool>& stop) = 0;
};

// The one over this machine's sockets; a run takes it unless its options give another.
std::shared_ptr<IDeviceNameService> SystemDeviceNameService();
