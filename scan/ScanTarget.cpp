/*
 * Turns the text of an address, with or without a prefix length, into the network a run covers,
 * and converts between its addresses, host indexes, /24 blocks and text. Both target parsers go
 * through TargetOf to TScanTarget::Of, which checks the length and clears the host bits. The
 * arithmetic is in host byte order, where neighbouring addresses differ by one; ToWire and
 * TBlock24::AddressOf give network byte order.
 */
#include "scan/ScanTarget.h"

#include "scan/AddressFormat.h"

#include <arpa/inet.h>

std::uint32_t ToWire(std::uint32_t address) {
    return htonl(address);
}

std::uint32_t FromWire(std::uint32_t address) {
    return ntohl(address);
}

std::string DottedHostOrder(std::uint32_t a) {
    return std::to_string(a >> 24) + '.' + std::to_string((a >> 16) & 0xFF) + '.' +
           std::to_string((a >> 8) & 0xFF) + '.' + std::to_string(a & 0xFF);
}

std::uint32_t TBlock24::AddressOf(int hostNo) const {
    return ToWire(Base + static_cast<std::uint32_t>(hostNo));
}

std::string TBlock24::HostText(int hostNo) const {
    return DottedHostOrder(Base + static_cast<std::uint32_t>(hostNo));
}

std::string TBlock24::PrefixText() const {
    const std::string dotted = DottedHostOrder(Base);
    return dotted.substr(0, dotted.size() - 1); // "10.77.0.0" without its last 0
}

std::string TBlock24::Text() const {
    return DottedHostOrder(Base) + "/24";
}

TResult<TScanTarget> TScanTarget::Of(std::uint32_t address, int prefixLength) {
    if (prefixLength < MinPrefixLength || prefixLength > MaxPrefixLength)
        return Error("the prefix length must be from /" + std::to_string(MinPrefixLength) +
                     " to /" + std::to_string(MaxPrefixLength) + ", not /" +
                     std::to_string(prefixLength));
    // The range check keeps the shift between 2 and 16; a shift by 32, as for a /0, would be
    // undefined. A /24 shifts by 8 and gives 0xFFFFFF00.
    const std::uint32_t mask = ~std::uint32_t{0} << (32 - prefixLength);
    return TScanTarget(address & mask, prefixLength, address);
}

std::optional<std::size_t> TScanTarget::IndexOf(std::uint32_t address) const {
    // Count() leaves out the network and broadcast addresses, so the broadcast address of a /24 is
    // FNetwork + 254 + 1. Host .1 has index 0, the inverse of HostAt.
    if (!Contains(address) || address == FNetwork || address == FNetwork + Count() + 1)
        return std::nullopt;
    return address - FNetwork - 1;
}

bool TScanTarget::Contains(std::uint32_t address) const {
    // One comparison covers both ends: an address below FNetwork wraps round to a huge unsigned
    // number and fails too.
    return (address - FNetwork) < Count() + 2;
}

std::size_t TScanTarget::BlockCount() const {
    // A /22 touches 1 << 2 = 4 blocks, a /16 touches 256.
    return FLength >= 24 ? 1 : std::size_t{1} << (24 - FLength);
}

TBlock24 TScanTarget::Block(std::size_t i) const {
    return {(FNetwork & 0xFFFFFF00u) + (static_cast<std::uint32_t>(i) << 8)};
}

std::string TScanTarget::Text() const {
    return DottedHostOrder(FNetwork) + '/' + std::to_string(FLength);
}

TResult<std::uint32_t> ParseHostAddress(std::string_view text, TAddressSpelling spelling) {
    const TIPFormat format =
        spelling == TAddressSpelling::DottedDecimal ? ReadDottedDecimal(text) : ReadIPFormat(text);
    if (format.Code != 0)
        return Error("not an IPv4 address: " + std::string(text));
    const auto& v = format.Values;
    return std::uint32_t{v[0]} << 24 | std::uint32_t{v[1]} << 16 | std::uint32_t{v[2]} << 8 | v[3];
}

namespace {

TResult<TScanTarget> TargetOf(std::string_view address, int length, TAddressSpelling spelling) {
    auto host = ParseHostAddress(address, spelling);
    if (!host)
        return host.Err();
    return TScanTarget::Of(*host, length);
}

} // namespace

TResult<TScanTarget> ParseScanTarget(std::string_view text, TAddressSpelling spelling) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return TargetOf(text, TScanTarget::DefaultPrefixLength, spelling);
    const std::string_view digits = text.substr(slash + 1);
    // At most two characters, all digits, keep std::stoi from throwing. The range is left to
    // TScanTarget::Of, so "/99" passes here and is refused there.
    if (digits.empty() || digits.size() > 2 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return Error("not a prefix length: /" + std::string(digits));
    return TargetOf(text.substr(0, slash), std::stoi(std::string(digits)), spelling);
}

TResult<TScanTarget> ParseBlockTarget(std::string_view text) {
    return TargetOf(text, TScanTarget::DefaultPrefixLength, TAddressSpelling::AddressBox);
}
