#include "platform/net/ProbeHelperRequest.h"

#include "platform/net/IPv4Text.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <string_view>

namespace {

// A dotted quad exactly as DottedIPv4 writes it, network byte order.
std::optional<std::uint32_t> ReadAddress(std::string_view text) {
    in_addr address{};
    const std::string copy(text);
    if (inet_pton(AF_INET, copy.c_str(), &address) != 1 || DottedIPv4(address.s_addr) != copy)
        return std::nullopt;
    return address.s_addr;
}

// Plain decimal digits from low to high, no sign, no leading zero.
std::optional<int> ReadNumber(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text[0] == '+' || text[0] == '-' || (text.size() > 1 && text[0] == '0') ||
        error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::uint32_t MaskOf(int prefixLength) {
    return htonl(prefixLength == 0 ? 0 : ~std::uint32_t{0} << (32 - prefixLength));
}

int PrefixOf(std::uint32_t mask) {
    return std::popcount(mask);
}

bool ValidInterfaceName(std::string_view name) {
    return !name.empty() && name.size() < IFNAMSIZ && name != "." && name != ".." &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || c == ':' || c <= ' ' || c == '\x7f'; });
}

TError Refused(const std::string& why) {
    return Error("lumvex-probe: " + why +
                 " (usage: scan INTERFACE NETWORK/LEN RATE | check INTERFACE ADDRESS | "
                 "watch INTERFACE | dhcp-listen INTERFACE | dhcp-servers INTERFACE | "
                 "find6 INTERFACE | check6 INTERFACE ADDRESS6 | watch6 INTERFACE)");
}

// Whether the address is one of the subnet's host addresses.
bool HostOfSubnet(std::uint32_t address, std::uint32_t network, int prefixLength) {
    const std::uint32_t mask = MaskOf(prefixLength);
    if ((address & mask) != (network & mask))
        return false;
    if (prefixLength >= 31)
        return true;
    const std::uint32_t host = ntohl(address & ~mask);
    return host != 0 && host != ntohl(~mask);
}

} // namespace

TResult<TProbeHelperRequest> ParseProbeHelperArguments(std::span<const char* const> args) {
    const std::vector<std::string_view> words(args.begin(), args.end());
    if (words.empty())
        return Refused("no mode given");
    TProbeHelperRequest request;
    const std::string_view mode = words[0];
    const std::size_t wanted = mode == "scan"                        ? 4
                               : mode == "check" || mode == "check6" ? 3
                               : mode == "watch" || mode == "dhcp-listen" ||
                                       mode == "dhcp-servers" || mode == "find6" || mode == "watch6"
                                   ? 2
                                   : 0;
    if (!wanted)
        return Refused("unknown mode '" + std::string(mode) + "'");
    if (words.size() != wanted)
        return Refused(std::string(mode) + " takes " + std::to_string(wanted - 1) + " arguments");
    if (!ValidInterfaceName(words[1]))
        return Refused("not an interface name: '" + std::string(words[1]) + "'");
    request.Interface = words[1];
    if (wanted == 2) {
        request.Mode = mode == "watch"          ? TProbeHelperMode::Watch
                       : mode == "dhcp-listen"  ? TProbeHelperMode::DhcpListen
                       : mode == "dhcp-servers" ? TProbeHelperMode::DhcpServers
                       : mode == "find6"        ? TProbeHelperMode::FindIPv6
                                                : TProbeHelperMode::WatchIPv6;
        return request;
    }
    if (mode == "check6") {
        const auto address = ParseIPv6(words[2]);
        if (!address || IPv6Text(*address) != words[2] || !IsHostAddress(*address))
            return Refused("not a host's IPv6 address in canonical text: '" +
                           std::string(words[2]) + "'");
        request.Mode = TProbeHelperMode::CheckIPv6;
        request.Address6 = *address;
        return request;
    }
    if (mode == "check") {
        const auto address = ReadAddress(words[2]);
        if (!address)
            return Refused("not an IPv4 address: '" + std::string(words[2]) + "'");
        request.Mode = TProbeHelperMode::Check;
        request.Address = *address;
        return request;
    }
    const std::string_view network = words[2];
    const std::size_t slash = network.find('/');
    const auto base = ReadAddress(network.substr(0, slash));
    const auto length =
        slash == std::string_view::npos
            ? std::nullopt
            : ReadNumber(network.substr(slash + 1), ProbeHelperLimits::MinPrefixLength, 32);
    if (!base || !length)
        return Refused("not a network of /" + std::to_string(ProbeHelperLimits::MinPrefixLength) +
                       " to /32: '" + std::string(network) + "'");
    if ((*base & ~MaskOf(*length)) != 0)
        return Refused("the network has host bits set: '" + std::string(network) + "'");
    const auto rate = ReadNumber(words[3], 0, ProbeHelperLimits::MaxRate);
    if (!rate)
        return Refused("not a rate of 0 to " + std::to_string(ProbeHelperLimits::MaxRate) + ": '" +
                       std::string(words[3]) + "'");
    request.Mode = TProbeHelperMode::Scan;
    request.Network = *base;
    request.PrefixLength = *length;
    request.Rate = *rate;
    return request;
}

std::vector<std::string> ProbeHelperArguments(const TProbeHelperRequest& request) {
    switch (request.Mode) {
    case TProbeHelperMode::Scan:
        return {"scan", request.Interface,
                DottedIPv4(request.Network) + "/" + std::to_string(request.PrefixLength),
                std::to_string(request.Rate)};
    case TProbeHelperMode::Check:
        return {"check", request.Interface, DottedIPv4(request.Address)};
    case TProbeHelperMode::Watch:
        return {"watch", request.Interface};
    case TProbeHelperMode::DhcpListen:
        return {"dhcp-listen", request.Interface};
    case TProbeHelperMode::DhcpServers:
        return {"dhcp-servers", request.Interface};
    case TProbeHelperMode::FindIPv6:
        return {"find6", request.Interface};
    case TProbeHelperMode::CheckIPv6:
        return {"check6", request.Interface, IPv6Text(request.Address6)};
    case TProbeHelperMode::WatchIPv6:
        return {"watch6", request.Interface};
    }
    return {};
}

TResult<const TNetInterface*> CheckProbeHelperRequest(const TProbeHelperRequest& request,
                                                      const TNetInterfaces& interfaces) {
    bool named = false, down = false;
    const bool dhcp = request.Mode == TProbeHelperMode::DhcpListen ||
                      request.Mode == TProbeHelperMode::DhcpServers;
    for (const TNetInterface& entry : interfaces.Entries()) {
        if (entry.Name != request.Interface)
            continue;
        named = true;
        // DHCP needs no ARP, but a client's hardware address is an Ethernet one.
        if (!entry.Mac || entry.Loopback || entry.Index == 0 || (entry.NoArp && !dhcp))
            return Error(entry.Name + " is no Ethernet interface: " +
                         (dhcp ? "DHCP cannot be heard there" : "ARP cannot ask there"));
        const int subnetLength = PrefixOf(entry.Mask);
        const bool holds =
            request.Mode == TProbeHelperMode::Watch || dhcp ||
            request.Mode == TProbeHelperMode::FindIPv6 ||
            request.Mode == TProbeHelperMode::CheckIPv6 ||
            request.Mode == TProbeHelperMode::WatchIPv6 ||
            (request.Mode == TProbeHelperMode::Check &&
             HostOfSubnet(request.Address, entry.Address, subnetLength)) ||
            (request.Mode == TProbeHelperMode::Scan && request.PrefixLength >= subnetLength &&
             (request.Network & entry.Mask) == (entry.Address & entry.Mask));
        if (!holds)
            continue;
        if (entry.Up)
            return &entry;
        down = true;
    }
    if (!named)
        return Error("no IPv4 interface is called " + request.Interface);
    if (down)
        return Error(request.Interface + " is down", TErrorCode::LinkDown);
    const std::string asked =
        request.Mode == TProbeHelperMode::Check
            ? DottedIPv4(request.Address)
            : DottedIPv4(request.Network) + "/" + std::to_string(request.PrefixLength);
    return Error(asked + " is not directly connected to " + request.Interface,
                 TErrorCode::NotConnected);
}

std::vector<std::uint32_t> ProbeHelperTargets(const TProbeHelperRequest& request,
                                              const TNetInterface& link) {
    std::vector<std::uint32_t> targets;
    const std::uint32_t first = ntohl(request.Network);
    const std::uint32_t count = std::uint32_t{1} << (32 - request.PrefixLength);
    const bool wholeNetwork = request.PrefixLength >= 31;
    for (std::uint32_t i = wholeNetwork ? 0 : 1; i < (wholeNetwork ? count : count - 1); ++i) {
        const std::uint32_t address = htonl(first + i);
        if (HostOfSubnet(address, link.Address, PrefixOf(link.Mask)))
            targets.push_back(address);
    }
    return targets;
}

TProbeHelperRequest ScanRequestFor(const std::string& interface,
                                   const std::vector<std::uint32_t>& addresses, int rate) {
    const auto [low, high] =
        std::minmax_element(addresses.begin(), addresses.end(),
                            [](std::uint32_t a, std::uint32_t b) { return ntohl(a) < ntohl(b); });
    const int length = std::countl_zero(ntohl(*low) ^ ntohl(*high));
    TProbeHelperRequest request;
    request.Mode = TProbeHelperMode::Scan;
    request.Interface = interface;
    request.PrefixLength = length;
    request.Network = *low & MaskOf(length);
    request.Rate = rate;
    return request;
}
