#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// An interface as an rtnetlink link notice tells it.
struct TLinkReport {
    unsigned IfIndex = 0;
    std::string Name;     // IFLA_IFNAME; empty when the notice has none
    bool Running = false; // up with a carrier; never for an interface deleted
};

// Up with a carrier, by the interface's flags (IFF_*): the one state in which ARP is heard.
bool InterfaceRunning(unsigned flags);

// The RTM_NEWLINK and RTM_DELLINK messages of a received datagram; other types are skipped,
// and reading stops at the first message whose length does not fit.
std::vector<TLinkReport> ParseLinkMessages(std::span<const std::byte> bytes);
