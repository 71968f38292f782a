/*
 * Turns parsed leases and configurations into lines of text, so that a test can compare a whole
 * result with one string; both summaries print addresses through Dotted and keep the order of the
 * parsed lists.
 */
#include "DhcpSamples.h"

std::string Dotted(std::uint32_t a) {
    // Shifts bind tighter than &, so a >> 16 & 0xFF is the second octet: 0x0A4D0069 gives
    // 10.77.0.105.
    return std::to_string(a >> 24) + "." + std::to_string(a >> 16 & 0xFF) + "." +
           std::to_string(a >> 8 & 0xFF) + "." + std::to_string(a & 0xFF);
}

std::string LeaseSummary(const std::vector<TDhcpLease>& leases) {
    std::string text;
    for (const TDhcpLease& lease : leases)
        text += Dotted(lease.Address) + " " + (lease.Mac ? MacText(*lease.Mac) : "-") + " " +
                (lease.Name.empty() ? "-" : lease.Name) + " until " +
                (lease.Expires ? std::to_string(*lease.Expires) : "never") + "\n";
    return text;
}

std::string ConfigSummary(const TDhcpConfig& config) {
    std::string text;
    for (const TDhcpPool& pool : config.Pools)
        text += "pool " + Dotted(pool.First) + "-" + Dotted(pool.Last) + "\n";
    for (const TDhcpReservation& host : config.Reservations)
        text += "host " + Dotted(host.Address) + " " + (host.Mac ? MacText(*host.Mac) : "-") + " " +
                (host.Name.empty() ? "-" : host.Name) + "\n";
    return text;
}
