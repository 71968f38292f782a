#pragma once

#include "platform/base/MacAddress.h"
#include "platform/base/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One IPv4 address of one interface. Addresses and masks in network byte order.
struct TNetInterface {
    std::string Name;
    unsigned Index = 0;
    std::uint32_t Address = 0;
    std::uint32_t Mask = 0;
    std::optional<TMacAddress> Mac; // set for Ethernet-type interfaces only
    bool Up = false;
    bool Loopback = false;
    bool NoArp = false; // IFF_NOARP or IFF_POINTOPOINT: no neighbour resolution on this link
};

// The machine's IPv4 interfaces at one moment.
class TNetInterfaces {
public:
    explicit TNetInterfaces(std::vector<TNetInterface> entries) : FEntries(std::move(entries)) {}

    // Reads the system's interfaces; the reason when they cannot be listed.
    static TResult<TNetInterfaces> Snapshot();

    // The UP, non-loopback, ARP-capable interface whose directly connected subnet holds the
    // address, the longest prefix when several do. The subnet's own network and broadcast
    // addresses are not host addresses and have none.
    const TNetInterface* OnLinkInterfaceFor(std::uint32_t address) const {
        return SubnetInterfaceFor(address, true);
    }
    // The same among the interfaces set down: where the address would be on link if they were
    // up (none when an UP interface has it).
    const TNetInterface* DownInterfaceFor(std::uint32_t address) const {
        return OnLinkInterfaceFor(address) ? nullptr : SubnetInterfaceFor(address, false);
    }
    // The UP interface that carries this address as its own, if any.
    const TNetInterface* OwnerOf(std::uint32_t address) const;
    // The interface an address belongs to: the one that carries it, else the one whose directly
    // connected subnet holds it.
    const TNetInterface* HomeOf(std::uint32_t address) const {
        const TNetInterface* owner = OwnerOf(address);
        return owner ? owner : OnLinkInterfaceFor(address);
    }

    const std::vector<TNetInterface>& Entries() const { return FEntries; }

private:
    const TNetInterface* SubnetInterfaceFor(std::uint32_t address, bool up) const;

    std::vector<TNetInterface> FEntries;
};
