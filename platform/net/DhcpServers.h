#pragma once

#include "platform/base/MacAddress.h"
#include "platform/base/Result.h"
#include "platform/base/WorkerStart.h"
#include "platform/net/DhcpLink.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// How long the servers are given to offer. dnsmasq holds its first offer of an address back
// for up to 3 s while it pings it, to find a device that took the address without a lease.
constexpr std::chrono::milliseconds DhcpOfferWait{4000};

// One server's offer: addresses in network byte order. The offered address lies in its pool.
struct TDhcpOffer {
    std::uint32_t ServerId = 0;
    TMacAddress ServerMac{};
    std::uint32_t Offered = 0;
    std::optional<std::uint32_t> Mask;
    std::vector<std::uint32_t> Routers;
    std::vector<std::uint32_t> DnsServers;
    std::optional<std::uint32_t> LeaseSeconds;
};

struct TDhcpServerQuery {
    unsigned IfIndex = 0;
    TMacAddress Mac{}; // the interface's own: servers answer this machine
    std::chrono::milliseconds Listen = DhcpOfferWait;
    // Told of each offer as it comes, besides the list at the end.
    std::function<void(const TDhcpOffer&)> Offered;
    // Test seams: the link, the transaction id, the clock.
    TDhcpLinkOpener OpenLink = OpenDhcpLink;
    std::function<std::uint32_t()> TransactionId;
    std::function<std::chrono::steady_clock::time_point()> Now = std::chrono::steady_clock::now;
};

// Adds heard to offers when it is an offer answering transactionId from a server not yet
// among them (one offer per server: a server that offers twice is one server).
void TakeDhcpOffer(std::vector<TDhcpOffer>& offers, const TDhcpHeard& heard,
                   std::uint32_t transactionId);

// Asks the servers of one link what they would give this machine: one DHCPDISCOVER from
// 0.0.0.0 to the broadcast address (the broadcast flag set, a random transaction id), then
// every offer answering it within the listening time, in the order they came; the stop ends
// the wait early. Never a REQUEST: no server is asked to hold a lease.
TResult<std::vector<TDhcpOffer>> AskDhcpServers(const TDhcpServerQuery& query,
                                                const TWorkerStop& stop = {});
