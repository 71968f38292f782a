#pragma once

#include "scan/ScanTarget.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// One network of a run and the interface asked for it: "ADDRESS[/LEN][@IFACE]".
struct TNetworkTarget {
    TScanTarget Network;
    std::string Interface; // empty: the one whose directly connected subnet holds the network

    std::string Text() const; // "10.77.0.0/24@eth1", or without the interface when none
};

// The kernel's bound on an interface's name (IFNAMSIZ less its terminating zero).
inline constexpr std::size_t MaxInterfaceNameLength = 15;

TResult<TNetworkTarget> ParseNetworkTarget(std::string_view text, TAddressSpelling spelling);

// Whether the two networks share an address.
bool Overlap(const TScanTarget& a, const TScanTarget& b);

// The first two targets (by their positions) whose networks share an address on one interface,
// interfaces[i] naming target i's; none when every interface sees each address once. The same
// network on two interfaces is two links that carry it, and allowed.
std::optional<std::pair<std::size_t, std::size_t>>
FirstOverlap(std::span<const TNetworkTarget> targets, std::span<const std::string> interfaces);
