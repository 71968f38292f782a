#pragma once

#include "platform/net/DeviceQuery.h"
#include "platform/net/MdnsServices.h"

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

// Names that devices give for themselves: multicast DNS and NetBIOS node status here, UPnP
// descriptions in UpnpNames.h.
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
    // What a device asked directly tells of itself (MdnsFacts.h), from an mDNS response on
    // the protocol's port: facts without a name; nullopt when it tells nothing.
    std::optional<TDeviceName> TakeFacts(std::uint32_t from, std::uint16_t fromPort,
                                         std::span<const std::byte> bytes);
    bool HeardFacts(std::uint32_t address) const { return FHeardFacts.count(address) > 0; }
    // A device that named itself machine-like is asked for its services' names instead.
    TMdnsInstances& Instances() { return FInstances; }

private:
    TMdnsInstances FInstances;
    std::set<std::uint32_t> FMulticast;
    std::set<std::uint32_t> FUnicast;
    std::map<std::uint32_t, std::uint16_t> FNetbiosIds;
    std::set<std::pair<TDeviceNameSource, std::uint32_t>> FNamed;
    std::set<std::uint32_t> FHeardFacts;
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
