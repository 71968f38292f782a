#pragma once

// The bindings of a log-structured lease file (ISC dhcpd's, Kea's memfile): each entry of an
// address replaces the one before it, so only the last says whether it is a lease.
#include "scan/dhcp/DhcpState.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class TLeaseLog {
public:
    void Record(TDhcpLease binding, bool isLease);
    // The bindings whose last entry is a lease, in the order their addresses first came.
    std::vector<TDhcpLease> Leases() &&;

private:
    struct TEntry {
        TDhcpLease Binding;
        bool IsLease = false;
    };
    std::vector<TEntry> FEntries;
    std::unordered_map<std::uint32_t, std::size_t> FSlotOf;
};
