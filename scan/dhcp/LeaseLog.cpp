/*
 * Keeps one slot per address, so a later entry overwrites the earlier one in place, and one that
 * is no lease still hides the lease before it.
 */
#include "scan/dhcp/LeaseLog.h"

void TLeaseLog::Record(TDhcpLease binding, bool isLease) {
    const auto [slot, added] = FSlotOf.try_emplace(binding.Address, FEntries.size());
    if (added)
        FEntries.push_back({std::move(binding), isLease});
    else
        FEntries[slot->second] = {std::move(binding), isLease};
}

std::vector<TDhcpLease> TLeaseLog::Leases() && {
    std::vector<TDhcpLease> leases;
    leases.reserve(FEntries.size());
    for (TEntry& entry : FEntries)
        if (entry.IsLease)
            leases.push_back(std::move(entry.Binding));
    return leases;
}
