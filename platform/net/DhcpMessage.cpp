/*
 * Translates between DHCP payload bytes and a message structure. Parsing checks the fixed header
 * first, then gathers the options into a map by code, including those in overloaded header fields,
 * and only then reads values from the map. This order matters because an option may be split over
 * several places. Building writes a DISCOVER straight into a zeroed buffer. Addresses keep their
 * wire order throughout, while counts and identifiers become host numbers.
 */
#include "platform/net/DhcpMessage.h"

#include <array>
#include <cstring>
#include <map>

namespace {

using namespace DhcpProtocol;

std::uint8_t At(std::span<const std::byte> bytes, std::size_t offset) {
    return static_cast<std::uint8_t>(bytes[offset]);
}

// Copies the bytes as they lie, which keeps network order; memcpy is used because the offset need
// not be aligned for a 32-bit read.
std::uint32_t Wire32(std::span<const std::byte> bytes, std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Gives the same number on any host: the bytes 00 01 51 80 become 0x00015180, or 86400.
std::uint32_t Host32(std::span<const std::byte> bytes, std::size_t offset) {
    return std::uint32_t(At(bytes, offset)) << 24 | std::uint32_t(At(bytes, offset + 1)) << 16 |
           std::uint32_t(At(bytes, offset + 2)) << 8 | At(bytes, offset + 3);
}

std::optional<std::uint32_t> NonZero(std::uint32_t address) {
    return address ? std::optional(address) : std::nullopt;
}

using TOptions = std::map<std::uint8_t, std::vector<std::byte>>;

// Reads one field's options into options; false when one runs past the field.
bool ReadOptions(std::span<const std::byte> field, TOptions& options) {
    std::size_t at = 0;
    while (at < field.size()) {
        const std::uint8_t code = At(field, at);
        if (code == OptionEnd)
            return true;
        if (code == OptionPad) {
            ++at;
            continue;
        }
        // A code other than pad or end needs a length byte, and that byte must lie within the
        // field.
        if (at + 1 >= field.size())
            return false;
        const std::size_t length = At(field, at + 1);
        // The value must fit as well: with at 10 and length 4, it takes bytes 12 to 15, so the
        // field needs at least 16.
        if (at + 2 + length > field.size())
            return false;
        // Appending joins the pieces of a repeated option in reading order, also across fields, as
        // the same map is passed for each field.
        auto& value = options[code];
        value.insert(value.end(), field.begin() + static_cast<std::ptrdiff_t>(at + 2),
                     field.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
        at += 2 + length;
    }
    return true;
}

// An option that must be one address (or a count of four bytes).
std::optional<std::uint32_t> Single(const TOptions& options, std::uint8_t code, bool wire) {
    const auto found = options.find(code);
    // A value of the wrong size counts as absent and does not reject the message. An address
    // option given twice is joined to 8 bytes and so is absent too.
    if (found == options.end() || found->second.size() != 4)
        return std::nullopt;
    return wire ? Wire32(found->second, 0) : Host32(found->second, 0);
}

std::vector<std::uint32_t> Addresses(const TOptions& options, std::uint8_t code) {
    std::vector<std::uint32_t> addresses;
    const auto found = options.find(code);
    // A length that is not a multiple of four drops the whole list: 6 bytes give no address, not
    // one.
    if (found == options.end() || found->second.size() % 4 != 0)
        return addresses;
    for (std::size_t at = 0; at < found->second.size(); at += 4)
        addresses.push_back(Wire32(found->second, at));
    return addresses;
}

} // namespace

std::optional<TDhcpMessage> ParseDhcpMessage(std::span<const std::byte> payload) {
    // The size is tested first, so the cookie is read only when present. Every fixed offset used
    // below, the sname and file fields included, lies under these 240 bytes.
    if (payload.size() < OptionsOffset || Host32(payload, CookieOffset) != MagicCookie)
        return std::nullopt;
    TDhcpMessage message;
    message.Op = At(payload, 0);
    const std::uint8_t hardwareType = At(payload, 1);
    const std::uint8_t hardwareLength = At(payload, 2);
    if ((message.Op != OpRequest && message.Op != OpReply) || hardwareType != HardwareEthernet ||
        hardwareLength != EthernetAddressLength)
        return std::nullopt;
    message.TransactionId = Host32(payload, 4);
    // The flags are bytes 10 and 11, high byte first: 0x80 0x00 gives 0x8000, which has the
    // broadcast bit set.
    message.Broadcast = (At(payload, 10) << 8 | At(payload, 11)) & BroadcastFlag;
    message.ClientAddress = NonZero(Wire32(payload, 12));
    message.YourAddress = NonZero(Wire32(payload, 16));
    for (std::size_t i = 0; i < message.ClientMac.size(); ++i)
        message.ClientMac[i] = At(payload, 28 + i);

    TOptions options;
    if (!ReadOptions(payload.subspan(OptionsOffset), options))
        return std::nullopt;
    // Overload names fields whose own contents are then options, the file field first.
    if (const auto overload = options.find(OptionOverload); overload != options.end()) {
        if (overload->second.size() != 1)
            return std::nullopt;
        // Copied before the extra fields are read: another option 52 inside them is appended to
        // this same entry, but cannot change which fields are read.
        const std::uint8_t fields = static_cast<std::uint8_t>(overload->second[0]);
        if (fields & OverloadFile && !ReadOptions(payload.subspan(FileOffset, FileLength), options))
            return std::nullopt;
        if (fields & OverloadSname &&
            !ReadOptions(payload.subspan(SnameOffset, SnameLength), options))
            return std::nullopt;
    }
    const auto type = options.find(OptionMessageType);
    if (type == options.end() || type->second.size() != 1)
        return std::nullopt;
    const auto typeValue = static_cast<std::uint8_t>(type->second[0]);
    // Checked before the cast, so that Type holds one of the named values: 0 and 9 are both
    // rejected.
    if (typeValue < std::uint8_t(TDhcpMessageType::Discover) ||
        typeValue > std::uint8_t(TDhcpMessageType::Inform))
        return std::nullopt;
    message.Type = static_cast<TDhcpMessageType>(typeValue);
    message.RequestedAddress = Single(options, OptionRequestedAddress, true);
    message.ServerId = Single(options, OptionServerId, true);
    message.SubnetMask = Single(options, OptionSubnetMask, true);
    // A count of seconds, not an address, hence the host order.
    message.LeaseSeconds = Single(options, OptionLeaseTime, false);
    message.Routers = Addresses(options, OptionRouter);
    message.DnsServers = Addresses(options, OptionDnsServer);
    if (const auto name = options.find(OptionHostName); name != options.end()) {
        // Some clients count a terminating NUL in the option; a name ends at the first.
        for (const std::byte b : name->second) {
            if (b == std::byte{0})
                break;
            message.HostName.push_back(static_cast<char>(b));
        }
    }
    if (const auto id = options.find(OptionClientId); id != options.end())
        for (const std::byte b : id->second)
            message.ClientId.push_back(static_cast<std::uint8_t>(b));
    return message;
}

std::vector<std::byte> BuildDhcpDiscover(const TMacAddress& clientMac,
                                         std::uint32_t transactionId) {
    // The buffer starts as zeros, so the fields not written below, such as the client's address,
    // sname and file, stay empty.
    std::vector<std::byte> message(OptionsOffset);
    message[0] = std::byte{OpRequest};
    message[1] = std::byte{HardwareEthernet};
    message[2] = std::byte{EthernetAddressLength};
    // High byte first, as Host32 reads it back: 0x12345678 is written as 12 34 56 78.
    for (int i = 0; i < 4; ++i)
        message[4 + i] = std::byte(transactionId >> (24 - 8 * i));
    message[10] = std::byte{BroadcastFlag >> 8};
    for (std::size_t i = 0; i < clientMac.size(); ++i)
        message[28 + i] = std::byte{clientMac[i]};
    for (int i = 0; i < 4; ++i)
        message[CookieOffset + i] = std::byte(MagicCookie >> (24 - 8 * i));
    // Each option is a code, a length and that many bytes; the client identifier's 7 is one type
    // byte and six of MAC. These 19 bytes bring the message to 259, and the resize below adds 41
    // zeros after the end option, where ReadOptions has already stopped.
    const std::uint8_t tail[] = {
        OptionMessageType, 1, std::uint8_t(TDhcpMessageType::Discover),
        // A client identifier of the hardware type and MAC, as most clients send.
        OptionClientId, 7, HardwareEthernet, clientMac[0], clientMac[1], clientMac[2], clientMac[3],
        clientMac[4], clientMac[5], OptionParameterList, 4, OptionSubnetMask, OptionRouter,
        OptionDnsServer, OptionLeaseTime, OptionEnd};
    for (const std::uint8_t b : tail)
        message.push_back(std::byte{b});
    // Some servers ignore a BOOTP message shorter than the 300 bytes of RFC 951.
    if (message.size() < 300)
        message.resize(300);
    return message;
}
