#pragma once

#include "platform/base/MacAddress.h"
#include "platform/net/DhcpLink.h"
#include "platform/net/DhcpListener.h"
#include "scan/dhcp/DhcpState.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

// What DHCP said on the link while a run listened: which addresses clients asked for or
// servers acknowledged (leased), which were offered (pool), and the host names clients gave.
// Filled from the listener's thread, read from any; addresses in network byte order.
class TDhcpWireBook {
public:
    // now: seconds since 1970, for the end of an acknowledged lease.
    void Hear(std::span<const TDhcpHeard> heard, TDhcpTime now);

    // The address's state as heard, Source "wire"; None when nothing was said of it.
    TDhcpAddressState StateOf(std::uint32_t address) const;
    // The host name the device with mac gave in any message (without mac: the address's
    // lease holder); empty when none.
    std::string NameOf(std::uint32_t address, const std::optional<TMacAddress>& mac) const;

private:
    struct TEntry {
        TDhcpAddressState State;
        bool Acknowledged = false; // a server's ACK, which a NAK does not undo
    };
    void HearOne(const TDhcpHeard& heard, TDhcpTime now);
    void Lease(std::uint32_t address, const TMacAddress& mac, std::optional<TDhcpTime> expires,
               bool acknowledged);

    mutable std::mutex FLock;
    std::map<std::uint32_t, TEntry> FAddresses;
    std::map<TMacAddress, std::string> FNames;
};

// A listener on the interface that fills book until it is dropped; null without an opener. The
// reason when DHCP cannot be heard there (the probe helper cannot have CAP_NET_RAW): nothing is
// heard, which says nothing of any address.
TResult<std::unique_ptr<TDhcpListener>> ListenToDhcp(const TNamedDhcpLinkOpener& open,
                                                     const std::string& interface,
                                                     std::shared_ptr<TDhcpWireBook> book);
