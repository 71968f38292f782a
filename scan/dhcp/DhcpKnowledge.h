#pragma once

// What every DHCP source read says, merged: for one address, the most specific state any source
// gives it (a reservation, then a lease that has not expired, then a pool).
#include "scan/dhcp/DhcpState.h"
#include "scan/dhcp/ServerConfig.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TDhcpKnowledge {
public:
    void AddLeases(const std::string& source, std::vector<TDhcpLease> leases);
    void AddConfig(const std::string& source, const TDhcpConfig& config);

    // The address (host byte order) at the time now: a lease that has expired by then says
    // nothing.
    TDhcpAddressState StateOf(std::uint32_t address, TDhcpTime now) const;
    bool Empty() const { return FLeases.empty() && FReservations.empty() && FPools.empty(); }

private:
    template <typename T> struct TSourced {
        T Fact;
        std::size_t Source = 0; // in FSources
    };
    std::size_t SourceIndex(const std::string& source);

    std::vector<std::string> FSources;
    std::multimap<std::uint32_t, TSourced<TDhcpLease>> FLeases;
    std::multimap<std::uint32_t, TSourced<TDhcpReservation>> FReservations;
    std::vector<TSourced<TDhcpPool>> FPools;
};
