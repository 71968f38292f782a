#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// An interface as an rtnetlink link notice tells it.
struct TLinkReport {
    unsigned IfIndex = 0;
    std::string Name;           // IFLA_IFNAME; empty when the notice has none
    bool Running = false;       // up with a carrier; never for an interface deleted
    unsigned Flags = 0;         // IFF_*, the carrier (IFF_LOWER_UP) among them
    std::uint8_t OperState = 0; // IFLA_OPERSTATE (IF_OPER_*); 0, unknown, when the notice has none
    // IFLA_CARRIER_CHANGES: how often the carrier came or went since the interface was made.
    std::optional<std::uint32_t> CarrierChanges;
};

// Up with a carrier, by the interface's flags (IFF_*): the one state in which ARP is heard.
bool InterfaceRunning(unsigned flags);

// The RTM_NEWLINK and RTM_DELLINK messages of a received datagram; other types are skipped,
// and reading stops at the first message whose length does not fit.
std::vector<TLinkReport> ParseLinkMessages(std::span<const std::byte> bytes);
