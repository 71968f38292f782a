/*
 * Turns a request for the probe helper into command-line words and back, and decides whether a
 * request suits one of the machine's interfaces. ParseProbeHelperArguments reads the words
 * strictly and ProbeHelperArguments writes them, so the two must change together: the order of
 * words, the canonical text of addresses and the map of likely addresses have to agree on both
 * sides. CheckProbeHelperRequest then picks the interface entry, and ProbeHelperTargets lists what
 * a scan asks on that entry. IPv4 addresses and masks are held in network byte order and go
 * through ntohl wherever they are counted, compared for size or offset.
 */
#include "platform/net/ProbeHelperRequest.h"

#include "platform/net/IPv4Text.h"
#include "platform/net/PlainNumber.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <string_view>

namespace {

// A dotted quad exactly as DottedIPv4 writes it, network byte order.
std::optional<std::uint32_t> ReadAddress(std::string_view text) {
    // inet_pton needs a terminated string, which a string_view does not promise, hence the copy.
    // Writing the result back and comparing it leaves one accepted spelling for each address.
    in_addr address{};
    const std::string copy(text);
    if (inet_pton(AF_INET, copy.c_str(), &address) != 1 || DottedIPv4(address.s_addr) != copy)
        return std::nullopt;
    return address.s_addr;
}

// The mask in network byte order: 24 gives 0xFFFFFF00 before htonl. Length 0 is handled apart
// because shifting a 32-bit value by 32 is undefined.
std::uint32_t MaskOf(int prefixLength) {
    return htonl(prefixLength == 0 ? 0 : ~std::uint32_t{0} << (32 - prefixLength));
}

// Counting the set bits gives the same answer in either byte order, and it equals the prefix
// length as long as the mask's ones are contiguous.
int PrefixOf(std::uint32_t mask) {
    return std::popcount(mask);
}

// IFNAMSIZ counts the terminating zero, so a name has to be shorter than it. The comparison with a
// space also refuses the control characters below it.
bool ValidInterfaceName(std::string_view name) {
    return !name.empty() && name.size() < IFNAMSIZ && name != "." && name != ".." &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || c == ':' || c <= ' ' || c == '\x7f'; });
}

// Each refusal of ParseProbeHelperArguments is made here, so the usage text has to be kept in step
// with the modes and word counts accepted there.
TError Refused(const std::string& why) {
    return Error("lumvex-probe: " + why +
                 " (usage: scan INTERFACE NETWORK/LEN RATE [LIKELY] | check INTERFACE ADDRESS | "
                 "watch INTERFACE | dhcp-listen INTERFACE | dhcp-servers INTERFACE | "
                 "wake INTERFACE MAC [ADDRESS] | find6 INTERFACE | check6 INTERFACE ADDRESS6 | "
                 "watch6 INTERFACE)");
}

// The likely addresses of a scan as one word: a bit for each address of the network, from
// its first, four to a lower-case hex digit, the first address the digit's highest bit. A /16
// takes 16 384 digits, well within what one argument may hold.
std::size_t LikelyDigits(int prefixLength) {
    // Adding 3 before dividing rounds up, so a /31 with its two addresses still gets one digit.
    return ((std::size_t{1} << (32 - prefixLength)) + 3) / 4;
}

std::string LikelyMap(const TProbeHelperRequest& request) {
    std::string bits(LikelyDigits(request.PrefixLength), 0);
    for (const std::uint32_t address : request.Likely) {
        const std::uint32_t offset = ntohl(address) - ntohl(request.Network);
        // An address below the network wraps round to a huge unsigned offset, so this one test
        // drops addresses on either side of the map's range.
        if (offset / 4 < bits.size())
            bits[offset / 4] = static_cast<char>(bits[offset / 4] | (8 >> (offset % 4)));
    }
    for (char& digit : bits)
        digit = "0123456789abcdef"[static_cast<int>(digit)];
    return bits;
}

// The addresses a likely map sets; none for a map of another length, another digit or no bit.
std::optional<std::vector<std::uint32_t>> ReadLikelyMap(std::string_view map,
                                                        const TProbeHelperRequest& request) {
    if (map.size() != LikelyDigits(request.PrefixLength))
        return std::nullopt;
    std::vector<std::uint32_t> likely;
    for (std::size_t i = 0; i < map.size(); ++i) {
        const char c = map[i];
        // Upper-case digits give -1 and are refused, since LikelyMap writes lower case only.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        // The reverse of LikelyMap, highest bit first: in "42" the 4 is bit 1 of digit 0, offset
        // 1, and the 2 is bit 2 of digit 1, offset 6. The addresses come out in ascending order.
        for (int bit = 0; bit < 4; ++bit)
            if (digit & (8 >> bit))
                likely.push_back(htonl(ntohl(request.Network) + std::uint32_t(i * 4 + bit)));
    }
    if (likely.empty())
        return std::nullopt;
    return likely;
}

// Whether the address is one of the subnet's host addresses.
bool HostOfSubnet(std::uint32_t address, std::uint32_t network, int prefixLength) {
    const std::uint32_t mask = MaskOf(prefixLength);
    if ((address & mask) != (network & mask))
        return false;
    // A /31 or /32 has no network or broadcast address to set aside, so each address in it counts
    // as a host.
    if (prefixLength >= 31)
        return true;
    // The host part must be neither all zeros nor all ones: in a /24, host parts 0 and 255 are
    // refused.
    const std::uint32_t host = ntohl(address & ~mask);
    return host != 0 && host != ntohl(~mask);
}

} // namespace

TResult<TProbeHelperRequest> ParseProbeHelperArguments(std::span<const char* const> args) {
    // The words are views into args, so text that outlives the call is copied into the request. No
    // element of args may be null.
    const std::vector<std::string_view> words(args.begin(), args.end());
    if (words.empty())
        return Refused("no mode given");
    TProbeHelperRequest request;
    const std::string_view mode = words[0];
    const bool linkOnly = mode == "watch" || mode == "dhcp-listen" || mode == "dhcp-servers" ||
                          mode == "find6" || mode == "watch6";
    // The count includes the mode word itself, which is why the message below subtracts one; 0
    // marks an unknown mode.
    std::size_t wanted = mode == "scan"                                          ? 4
                         : mode == "check" || mode == "wake" || mode == "check6" ? 3
                         : linkOnly                                              ? 2
                                                                                 : 0;
    if (!wanted)
        return Refused("unknown mode '" + std::string(mode) + "'");
    // The address a sleeper had is optional, and so are a paced scan's likely addresses.
    if (mode == "wake" && words.size() == 4)
        wanted = 4;
    // A scan's optional fifth word leaves wanted at 4, so a word count above wanted later tells
    // that a likely map was given. From here on, the words up to wanted can be indexed.
    if (words.size() != wanted && !(mode == "scan" && words.size() == wanted + 1))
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
        // Writing the parsed address back and comparing refuses other spellings of it, as
        // ReadAddress does for IPv4.
        if (!address || IPv6Text(*address) != words[2] || !IsHostAddress(*address))
            return Refused("not a host's IPv6 address in canonical text: '" +
                           std::string(words[2]) + "'");
        request.Mode = TProbeHelperMode::CheckIPv6;
        request.Address6 = *address;
        return request;
    }
    if (mode == "wake") {
        const auto mac = ParseMac(words[2]);
        if (!mac || MacText(*mac) != words[2] || !IsDeviceMac(*mac))
            return Refused("not a device's MAC: '" + std::string(words[2]) + "'");
        request.Mode = TProbeHelperMode::Wake;
        request.WakeMac = *mac;
        if (wanted == 4) {
            const auto address = ReadAddress(words[3]);
            if (!address)
                return Refused("not an IPv4 address: '" + std::string(words[3]) + "'");
            request.Address = *address;
        }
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
    // Only a scan gets this far, the other modes having returned above.
    const std::string_view network = words[2];
    const std::size_t slash = network.find('/');
    const auto base = ReadAddress(network.substr(0, slash));
    // The slash is tested first because npos + 1 wraps to 0 and would take the whole word for the
    // length. Without a slash the length stays empty and the word is refused below.
    const auto length =
        slash == std::string_view::npos
            ? std::nullopt
            : ReadPlainNumber(network.substr(slash + 1), ProbeHelperLimits::MinPrefixLength, 32);
    if (!base || !length)
        return Refused("not a network of /" + std::to_string(ProbeHelperLimits::MinPrefixLength) +
                       " to /32: '" + std::string(network) + "'");
    if ((*base & ~MaskOf(*length)) != 0)
        return Refused("the network has host bits set: '" + std::string(network) + "'");
    const auto rate = ParseProbeRate(words[3]);
    if (!rate)
        return Refused("not a rate N or N/Ws of 0 to " +
                       std::to_string(ProbeRateLimits::MaxRequests) + " requests: '" +
                       std::string(words[3]) + "'");
    request.Mode = TProbeHelperMode::Scan;
    request.Network = *base;
    request.PrefixLength = *length;
    request.Rate = *rate;
    if (words.size() > wanted) {
        // ReadLikelyMap takes the network and prefix length from request, so both must be set
        // before this call.
        auto likely = ReadLikelyMap(words[4], request);
        // A map can run to thousands of digits, so the message quotes only its first 40
        // characters.
        if (!likely || !rate->Paced())
            return Refused("not a map of likely addresses for a paced scan of the network: '" +
                           std::string(words[4].substr(0, 40)) + "'");
        request.Likely = std::move(*likely);
    }
    return request;
}

std::vector<std::string> ProbeHelperArguments(const TProbeHelperRequest& request) {
    switch (request.Mode) {
    case TProbeHelperMode::Scan: {
        std::vector<std::string> words{"scan", request.Interface,
                                       DottedIPv4(request.Network) + "/" +
                                           std::to_string(request.PrefixLength),
                                       ProbeRateText(request.Rate)};
        // The parser refuses a map for a scan that is not paced and a map with no bit set, so the
        // word is left out in those cases.
        if (request.Rate.Paced() && !request.Likely.empty())
            words.push_back(LikelyMap(request));
        return words;
    }
    case TProbeHelperMode::Check:
        return {"check", request.Interface, DottedIPv4(request.Address)};
    case TProbeHelperMode::Watch:
        return {"watch", request.Interface};
    case TProbeHelperMode::DhcpListen:
        return {"dhcp-listen", request.Interface};
    case TProbeHelperMode::DhcpServers:
        return {"dhcp-servers", request.Interface};
    case TProbeHelperMode::Wake:
        // Address 0 stands for no address, so the optional last word is omitted rather than
        // written as 0.0.0.0.
        if (request.Address == 0)
            return {"wake", request.Interface, MacText(request.WakeMac)};
        return {"wake", request.Interface, MacText(request.WakeMac), DottedIPv4(request.Address)};
    case TProbeHelperMode::FindIPv6:
        return {"find6", request.Interface};
    case TProbeHelperMode::CheckIPv6:
        return {"check6", request.Interface, IPv6Text(request.Address6)};
    case TProbeHelperMode::WatchIPv6:
        return {"watch6", request.Interface};
    }
    // Reached only when Mode holds none of the enumerators; the parser refuses an empty command
    // line.
    return {};
}

TResult<const TNetInterface*> CheckProbeHelperRequest(const TProbeHelperRequest& request,
                                                      const TNetInterfaces& interfaces) {
    // These remember why entries of the right name were passed over, so that the error after the
    // loop can tell an unknown name, a link that is down and a network elsewhere apart.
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
        // Modes that name no IPv4 address accept any entry of the interface, as does a wake
        // without an address. A scan must lie wholly within the entry's subnet: on a /24, a /25
        // inside it is accepted and a /16 around it is not.
        const bool holds =
            request.Mode == TProbeHelperMode::Watch || dhcp ||
            request.Mode == TProbeHelperMode::FindIPv6 ||
            request.Mode == TProbeHelperMode::CheckIPv6 ||
            request.Mode == TProbeHelperMode::WatchIPv6 ||
            (request.Mode == TProbeHelperMode::Check &&
             HostOfSubnet(request.Address, entry.Address, subnetLength)) ||
            (request.Mode == TProbeHelperMode::Wake &&
             (request.Address == 0 ||
              HostOfSubnet(request.Address, entry.Address, subnetLength))) ||
            (request.Mode == TProbeHelperMode::Scan && request.PrefixLength >= subnetLength &&
             (request.Network & entry.Mask) == (entry.Address & entry.Mask));
        // Several entries may bear the same name with different subnets, so a mismatch moves on to
        // the next one instead of failing.
        if (!holds)
            continue;
        // The result points at the entry itself, not a copy, and is valid only as long as that
        // entry is.
        if (entry.Up)
            return &entry;
        down = true;
    }
    if (!named)
        return Error("no IPv4 interface is called " + request.Interface);
    if (down)
        return Error(request.Interface + " is down", TErrorCode::LinkDown);
    // Only a check, a wake with an address or a scan can fail to match a subnet, so these two
    // forms of text cover what reaches this point.
    const std::string asked =
        request.Mode == TProbeHelperMode::Check || request.Mode == TProbeHelperMode::Wake
            ? DottedIPv4(request.Address)
            : DottedIPv4(request.Network) + "/" + std::to_string(request.PrefixLength);
    return Error(asked + " is not directly connected to " + request.Interface,
                 TErrorCode::NotConnected);
}

std::vector<std::uint32_t> ProbeHelperTargets(const TProbeHelperRequest& request,
                                              const TNetInterface& link) {
    std::vector<std::uint32_t> targets;
    const std::uint32_t first = ntohl(request.Network);
    // The prefix length must be at least 1 for this shift to be defined; a parsed request has at
    // least ProbeHelperLimits::MinPrefixLength.
    const std::uint32_t count = std::uint32_t{1} << (32 - request.PrefixLength);
    const bool wholeNetwork = request.PrefixLength >= 31;
    // The first and last address of the scanned network are skipped unless it is a /31 or /32: a
    // /30 gives offsets 1 and 2.
    for (std::uint32_t i = wholeNetwork ? 0 : 1; i < (wholeNetwork ? count : count - 1); ++i) {
        const std::uint32_t address = htonl(first + i);
        if (HostOfSubnet(address, link.Address, PrefixOf(link.Mask)))
            targets.push_back(address);
    }
    return targets;
}

TProbeHelperRequest ScanRequestFor(const std::string& interface,
                                   const std::vector<std::uint32_t>& addresses, TProbeRate rate) {
    // Comparing in host order makes low and high the numeric extremes; the leading bits those two
    // share are shared by the addresses between them. Both iterators are dereferenced below, so
    // the list must not be empty.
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
