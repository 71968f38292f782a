/*
 * Builds an SSDP search request and, from an answer to it, finds where the device description
 * lies. A datagram yields a location text, and that text in turn yields the address, port and path
 * to fetch. The steps share no state, and input that breaks a rule gives nullopt at the first
 * failed check.
 */
#include "platform/net/SsdpMessage.h"

#include "platform/net/AsciiText.h"
#include "platform/net/HttpHead.h"
#include "platform/net/IPv4Text.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// 1 to 5 decimal digits, no sign, no leading zero, at most max.
std::optional<unsigned> Number(std::string_view text, unsigned max) {
    // The length is checked before the conversion: five digits are at most 99999, which fits, so
    // from_chars cannot overflow. "0" passes, "080" does not.
    if (text.empty() || text.size() > 5 || (text.size() > 1 && text[0] == '0') ||
        !std::all_of(text.begin(), text.end(), IsDigit))
        return std::nullopt;
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value > max)
        return std::nullopt;
    return value;
}

// Four decimal octets, no leading zeros: the text a device writes for its own address.
std::optional<std::uint32_t> DottedAddress(std::string_view text) {
    std::uint32_t address = 0;
    // The octets are stored in memory in the order they are read, which is network byte order on
    // any host.
    auto* bytes = reinterpret_cast<std::uint8_t*>(&address);
    for (int i = 0; i < 4; ++i) {
        // The last octet takes all that is left: for "1.2.3.4.5" that is "4.5", which Number
        // refuses for its dot.
        const std::size_t dot = i < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos)
            return std::nullopt;
        const auto octet = Number(text.substr(0, dot), 255);
        if (!octet)
            return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(*octet);
        text.remove_prefix(std::min(dot + 1, text.size()));
    }
    return address;
}

} // namespace

std::string BuildSsdpSearch(std::uint32_t to, std::uint16_t port) {
    // The address is expected in network byte order, while SsdpProtocol::Group is in host order
    // and needs htonl first.
    return "M-SEARCH * HTTP/1.1\r\n"
           "HOST: " +
           DottedIPv4(to) + ":" + std::to_string(port) +
           "\r\n"
           "MAN: \"ssdp:discover\"\r\n"
           "MX: 1\r\n"
           "ST: upnp:rootdevice\r\n"
           "\r\n";
}

std::optional<std::string> ParseSsdpLocation(std::span<const std::byte> datagram) {
    if (datagram.size() > SsdpProtocol::MaxAnswer)
        return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(datagram.data()), datagram.size());
    const auto head = ParseHttpHead(text);
    if (!head || head->Status != 200)
        return std::nullopt;
    const auto location = head->Field("location");
    if (!location || location->empty())
        return std::nullopt;
    return std::string(*location);
}

std::optional<THttpTarget> ParseDescriptionUrl(std::string_view location) {
    constexpr std::string_view scheme = "http://";
    if (location.size() < scheme.size() || !SameLetters(location.substr(0, scheme.size()), scheme))
        return std::nullopt;
    location.remove_prefix(scheme.size());
    // The fragment goes first, so that a slash or question mark inside it is not taken for the
    // start of the path.
    location = location.substr(0, location.find('#'));
    const std::size_t slash = std::min(location.find('/'), location.find('?'));
    const std::string_view authority = location.substr(0, slash);
    std::string path(slash == std::string_view::npos ? "/" : location.substr(slash));
    if (path.front() == '?')
        path.insert(0, "/");
    const bool badPath = std::any_of(path.begin(), path.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte >= 0x7F;
    });
    if (badPath || path.size() > SsdpProtocol::MaxPath)
        return std::nullopt;

    THttpTarget target;
    target.Path = std::move(path);
    const std::size_t colon = authority.find(':');
    const auto address = DottedAddress(authority.substr(0, colon));
    if (!address)
        return std::nullopt;
    target.Address = *address;
    if (colon != std::string_view::npos) {
        const auto port = Number(authority.substr(colon + 1), 65535);
        if (!port || *port == 0)
            return std::nullopt;
        target.Port = static_cast<std::uint16_t>(*port);
    }
    return target;
}
