/*
 * Gathers facts from several sources and answers one address at a time by looking in reservations,
 * then leases, then pools, stopping at the first that fits. Each fact carries an index into
 * FSources instead of the name; sources are only ever appended, so an index once given out stays
 * right. Expired leases stay stored and are passed over at each question.
 */
#include "scan/dhcp/DhcpKnowledge.h"

#include <algorithm>
#include <limits>

// A source that adds both leases and a configuration gets one index for the two.
std::size_t TDhcpKnowledge::SourceIndex(const std::string& source) {
    const auto known = std::find(FSources.begin(), FSources.end(), source);
    if (known != FSources.end())
        return static_cast<std::size_t>(known - FSources.begin());
    FSources.push_back(source);
    return FSources.size() - 1;
}

void TDhcpKnowledge::AddLeases(const std::string& source, std::vector<TDhcpLease> leases) {
    const std::size_t index = SourceIndex(source);
    for (TDhcpLease& lease : leases) {
        const std::uint32_t address = lease.Address;
        FLeases.emplace(address, TSourced<TDhcpLease>{std::move(lease), index});
    }
}

void TDhcpKnowledge::AddConfig(const std::string& source, const TDhcpConfig& config) {
    const std::size_t index = SourceIndex(source);
    for (const TDhcpReservation& reservation : config.Reservations)
        FReservations.emplace(reservation.Address, TSourced<TDhcpReservation>{reservation, index});
    for (const TDhcpPool& pool : config.Pools)
        FPools.push_back({pool, index});
}

TDhcpAddressState TDhcpKnowledge::StateOf(std::uint32_t address, TDhcpTime now) const {
    if (const auto reserved = FReservations.find(address); reserved != FReservations.end()) {
        const TDhcpReservation& fact = reserved->second.Fact;
        return {.State = TDhcpState::Reserved,
                .Source = FSources[reserved->second.Source],
                .Mac = fact.Mac,
                .Name = fact.Name};
    }
    // Of several leases of the address (several servers, or one file and one socket), the one
    // that lasts longest.
    const TSourced<TDhcpLease>* lease = nullptr;
    // A lease without an expiry counts as the latest time there is, so it outlasts every dated
    // one.
    const auto lasts = [](const TDhcpLease& fact) {
        return fact.Expires.value_or(std::numeric_limits<TDhcpTime>::max());
    };
    const auto [first, last] = FLeases.equal_range(address);
    // A lease expiring exactly at now is already over. With now 100 and leases ending at 100, 150
    // and never, the first is skipped, 150 is taken, then the endless one replaces it.
    for (auto entry = first; entry != last; ++entry)
        if (lasts(entry->second.Fact) > now &&
            (!lease || lasts(entry->second.Fact) > lasts(lease->Fact)))
            lease = &entry->second;
    if (lease)
        return {.State = TDhcpState::Leased,
                .Source = FSources[lease->Source],
                .Mac = lease->Fact.Mac,
                .Name = lease->Fact.Name,
                .Expires = lease->Fact.Expires};
    // Where pools overlap, the one added first is told.
    for (const TSourced<TDhcpPool>& pool : FPools)
        if (address >= pool.Fact.First && address <= pool.Fact.Last)
            return {.State = TDhcpState::Pool, .Source = FSources[pool.Source], .Pool = pool.Fact};
    return {};
}
