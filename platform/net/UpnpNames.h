#pragma once

#include "platform/net/DeviceQuery.h"
#include "platform/net/SsdpMessage.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>

// Friendly names of UPnP devices: an SSDP search on the scanned link, then each answering
// device's description, fetched from the device's own address.

// The receive path of SSDP answers: gives the description to fetch when an answer is from an
// address in use on the link, is the first from it, and names a description at that same
// address. A device answers once per search and there are two searches, so a later answer
// from the same address is passed over.
class TUpnpAnswers {
public:
    explicit TUpnpAnswers(const TDeviceQueryPlan& plan);

    std::optional<THttpTarget> Take(std::uint32_t from, std::span<const std::byte> datagram);
    bool Answered(std::uint32_t address) const { return FAnswered.count(address) > 0; }

private:
    std::set<std::uint32_t> FInUse;
    std::set<std::uint32_t> FAnswered;
};

// Searches on the plan's link (to the SSDP group, and paced to each address of plan.Unicast),
// fetches the descriptions (as UpnpSchedule.h paces them) and calls found with each friendly
// name, until deadline or stop; a reply still coming at the deadline is read as far as it
// came. Blocks the calling thread meanwhile and calls found from it.
void QueryUpnpNames(const TDeviceQueryPlan& plan, std::chrono::steady_clock::time_point deadline,
                    const std::function<void(const TDeviceName&)>& found,
                    const std::atomic<bool>& stop);
