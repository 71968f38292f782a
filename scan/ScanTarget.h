#pragma once

#include "platform/base/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Hosts 1 to 254 of a /24: the grid shows them and the history records them.
constexpr int HostCount = 254;

// The command that empties this system's ARP cache (needs privilege; failing is harmless).
inline constexpr const char* ArpCacheFlushCommand = "ip -4 neigh flush all";

// One /24, by its first address (host byte order, last octet 0).
struct TBlock24 {
    std::uint32_t Base = 0;

    // The address of host n, in network byte order as the platform takes it.
    std::uint32_t AddressOf(int hostNo) const;
    std::string HostText(int hostNo) const; // "10.77.0.5"
    std::string PrefixText() const;         // "10.77.0.", as the console writes it
    std::string Text() const;               // "10.77.0.0/24"
    bool operator==(const TBlock24&) const = default;
};

// The network of one run, read once from the address check's values: every later use takes
// these numbers, never the text again.
class TScanTarget {
public:
    static constexpr int MinPrefixLength = 16; // wider ones are refused: 65 534 hosts at most
    static constexpr int MaxPrefixLength = 30; // a /31 or /32 has no host to look for
    static constexpr int DefaultPrefixLength = 24;

    // address: any address of the network, host byte order.
    static TResult<TScanTarget> Of(std::uint32_t address, int prefixLength);

    int PrefixLength() const { return FLength; }
    std::uint32_t Network() const { return FNetwork; } // host byte order
    // The host addresses: the network's own and its broadcast address are none.
    std::size_t Count() const { return (std::size_t{1} << (32 - FLength)) - 2; }
    std::uint32_t HostAt(std::size_t index) const {
        return FNetwork + 1 + static_cast<std::uint32_t>(index);
    }
    std::optional<std::size_t> IndexOf(std::uint32_t address) const;
    // The /24s it touches, in order: one for a /24 and narrower.
    std::size_t BlockCount() const;
    TBlock24 Block(std::size_t i) const;
    // Whether it covers the whole of block i, so a run of it is a run of that /24.
    bool Covers(const TBlock24& block) const { return FLength <= 24 && Contains(block.Base); }
    bool Contains(std::uint32_t address) const;
    std::string Text() const; // "10.77.0.0/16"
    // The address it was read from (host byte order): its interface is the run's by default.
    std::uint32_t Anchor() const { return FAnchor; }

    // The interface whose directly connected subnet is scanned; empty until the run picks it.
    std::string Interface;

private:
    TScanTarget(std::uint32_t network, int length, std::uint32_t anchor)
        : FNetwork(network), FLength(length), FAnchor(anchor) {}
    std::uint32_t FNetwork = 0;
    int FLength = DefaultPrefixLength;
    std::uint32_t FAnchor = 0;
};

// How an address is spelt: as the address box takes it (CheckIPFormat), or in strict dotted
// decimal (ReadDottedDecimal), as a command line takes it.
enum class TAddressSpelling { AddressBox, DottedDecimal };

// "ADDRESS" or "ADDRESS/LEN": the network of the address, /24 unless a length is given.
TResult<TScanTarget> ParseScanTarget(std::string_view text,
                                     TAddressSpelling spelling = TAddressSpelling::AddressBox);
// "ADDRESS" alone, as the address box takes it: the /24 of the address, as the window scans it.
TResult<TScanTarget> ParseBlockTarget(std::string_view text);
// One host address with the same rules, host byte order.
TResult<std::uint32_t> ParseHostAddress(std::string_view text,
                                        TAddressSpelling spelling = TAddressSpelling::AddressBox);

std::string DottedHostOrder(std::uint32_t address);
// Network byte order of a host-order address, as the platform's services take it.
std::uint32_t ToWire(std::uint32_t address);
std::uint32_t FromWire(std::uint32_t address);
