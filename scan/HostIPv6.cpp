/*
 * Groups the history's IPv6 sightings by MAC, marks and orders each group, then copies the groups
 * onto hosts by their MAC. RememberedIPv6 does the costly part and NoteIPv6 only reads its map, so
 * one map can serve many tables.
 */
#include "scan/HostIPv6.h"

#include "platform/net/IPv6Address.h"

#include <algorithm>

namespace {

// Ordered by reach, the widest first.
int ReachRank(TIPv6Kind kind) {
    switch (kind) {
    case TIPv6Kind::Global:
        return 0;
    case TIPv6Kind::UniqueLocal:
        return 1;
    case TIPv6Kind::LinkLocal:
        break;
    }
    return 2;
}

// The two spans of sightings must be fully apart: 10 to 20 and 30 to 40 count, 10 to 20 and 20 to
// 30 do not. The test is symmetric, so both addresses of a pair get marked.
bool Replaced(const TSeenIPv6& a, const TSeenIPv6& b) {
    return a.Address != b.Address && (a.Last < b.First || b.Last < a.First) &&
           SameAutoconfPrefix(a.Address, b.Address);
}

} // namespace

bool SameAutoconfPrefix(const std::string& a, const std::string& b) {
    constexpr int autoconfPrefixLength = 64;
    const auto left = ParseIPv6(a), right = ParseIPv6(b);
    return left && right && InPrefix(*left, *right, autoconfPrefixLength);
}

TRememberedIPv6 RememberedIPv6(const std::vector<TSeenIPv6>& seen) {
    std::map<TMacAddress, std::vector<const TSeenIPv6*>> byMac;
    // Unparsable addresses are dropped here, which is what makes the unchecked dereference of
    // ParseIPv6 below valid.
    for (const TSeenIPv6& entry : seen)
        if (ParseIPv6(entry.Address))
            byMac[entry.Mac].push_back(&entry);
    TRememberedIPv6 remembered;
    for (const auto& [mac, own] : byMac) {
        std::vector<THostIPv6>& addresses = remembered[mac];
        for (const TSeenIPv6* entry : own) {
            const TIPv6Kind kind = KindOf(*ParseIPv6(entry->Address));
            // Link-local addresses normally share one prefix, so the same-/64 test would say
            // nothing about replacement there.
            const bool temporary = kind != TIPv6Kind::LinkLocal &&
                                   std::any_of(own.begin(), own.end(), [&](const TSeenIPv6* other) {
                                       return Replaced(*entry, *other);
                                   });
            addresses.push_back({entry->Address, kind, entry->Last, temporary});
        }
        std::stable_sort(addresses.begin(), addresses.end(),
                         [](const THostIPv6& a, const THostIPv6& b) {
                             return ReachRank(a.Kind) < ReachRank(b.Kind);
                         });
    }
    return remembered;
}

// Needs InUse and Mac filled in first, so it runs after NoteHosts.
void NoteIPv6(THostNotesTable& notes, const TRememberedIPv6& remembered) {
    for (THostNotes& host : notes)
        if (host.InUse && host.Mac)
            if (const auto found = remembered.find(*host.Mac); found != remembered.end())
                host.IPv6 = found->second;
}
