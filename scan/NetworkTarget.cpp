/*
 * Parses and prints network targets and finds those that would cover the same address on one
 * interface.
 */
#include "scan/NetworkTarget.h"

#include <algorithm>

std::string TNetworkTarget::Text() const {
    return Network.Text() + (Interface.empty() ? "" : "@" + Interface);
}

TResult<TNetworkTarget> ParseNetworkTarget(std::string_view text, TAddressSpelling spelling) {
    const std::size_t at = text.find('@');
    // Without an '@', at is npos and substr yields the whole text.
    auto network = ParseScanTarget(text.substr(0, at), spelling);
    if (!network)
        return network.Err();
    if (at == std::string_view::npos)
        return TNetworkTarget{std::move(*network), {}};
    const std::string_view name = text.substr(at + 1);
    // The kernel refuses a name with a slash, a colon or a blank in it.
    const bool spelt = std::none_of(name.begin(), name.end(), [](char c) {
        // The cast keeps bytes from 0x80 up from turning negative where char is signed and being
        // taken for blanks.
        return c == '/' || c == ':' || static_cast<unsigned char>(c) <= ' ';
    });
    if (name.empty() || name.size() > MaxInterfaceNameLength || !spelt)
        return Error("not an interface name: @" + std::string(name));
    return TNetworkTarget{std::move(*network), std::string(name)};
}

bool Overlap(const TScanTarget& a, const TScanTarget& b) {
    // Two prefixes overlap exactly when the wider one holds the other's network address.
    return a.PrefixLength() <= b.PrefixLength() ? a.Contains(b.Network()) : b.Contains(a.Network());
}

std::optional<std::pair<std::size_t, std::size_t>>
FirstOverlap(std::span<const TNetworkTarget> targets, std::span<const std::string> interfaces) {
    // interfaces needs an entry for each target. The pair returned has the lowest possible second
    // position.
    for (std::size_t j = 1; j < targets.size(); ++j)
        for (std::size_t i = 0; i < j; ++i)
            if (interfaces[i] == interfaces[j] && Overlap(targets[i].Network, targets[j].Network))
                return std::pair{i, j};
    return std::nullopt;
}
