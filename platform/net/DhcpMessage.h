#pragma once

#include "platform/base/MacAddress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// DHCP for IPv4 (RFC 2131, options RFC 2132): a BOOTP header, the magic cookie, then options.
namespace DhcpProtocol {
constexpr std::uint16_t ServerPort = 67;
constexpr std::uint16_t ClientPort = 68;
constexpr std::uint8_t OpRequest = 1; // client to server
constexpr std::uint8_t OpReply = 2;   // server to client
constexpr std::uint8_t HardwareEthernet = 1;
constexpr std::uint8_t EthernetAddressLength = 6;
constexpr std::uint16_t BroadcastFlag = 0x8000; // "answer me by broadcast": I have no address
// op .. chaddr (44 bytes), sname (64), file (128): the fixed header before the cookie.
constexpr std::size_t SnameOffset = 44;
constexpr std::size_t SnameLength = 64;
constexpr std::size_t FileOffset = 108;
constexpr std::size_t FileLength = 128;
constexpr std::size_t CookieOffset = 236;
constexpr std::uint32_t MagicCookie = 0x63825363;
constexpr std::size_t OptionsOffset = 240;

constexpr std::uint8_t OptionPad = 0;
constexpr std::uint8_t OptionSubnetMask = 1;
constexpr std::uint8_t OptionRouter = 3;
constexpr std::uint8_t OptionDnsServer = 6;
constexpr std::uint8_t OptionHostName = 12;
constexpr std::uint8_t OptionRequestedAddress = 50;
constexpr std::uint8_t OptionLeaseTime = 51;
constexpr std::uint8_t OptionOverload = 52; // sname and/or file carry more options
constexpr std::uint8_t OptionMessageType = 53;
constexpr std::uint8_t OptionServerId = 54;
constexpr std::uint8_t OptionParameterList = 55;
constexpr std::uint8_t OptionClientId = 61;
constexpr std::uint8_t OptionEnd = 255;
// Option 52's values: which of the two fields it names.
constexpr std::uint8_t OverloadFile = 1;
constexpr std::uint8_t OverloadSname = 2;
} // namespace DhcpProtocol

enum class TDhcpMessageType : std::uint8_t {
    Discover = 1,
    Offer = 2,
    Request = 3,
    Decline = 4,
    Ack = 5,
    Nak = 6,
    Release = 7,
    Inform = 8,
};

// What a DHCP message says, copied out of it. Addresses in network byte order; an address
// field of the header that is zero is left unset.
struct TDhcpMessage {
    std::uint8_t Op = 0;
    TDhcpMessageType Type = TDhcpMessageType::Discover;
    std::uint32_t TransactionId = 0;
    bool Broadcast = false;
    TMacAddress ClientMac{};
    std::optional<std::uint32_t> ClientAddress; // ciaddr: the client's address in use
    std::optional<std::uint32_t> YourAddress;   // yiaddr: the address a server gives
    std::optional<std::uint32_t> RequestedAddress;
    std::optional<std::uint32_t> ServerId;
    std::optional<std::uint32_t> SubnetMask;
    std::optional<std::uint32_t> LeaseSeconds;
    std::vector<std::uint32_t> Routers;
    std::vector<std::uint32_t> DnsServers;
    std::string HostName;
    std::vector<std::uint8_t> ClientId;
};

// One DHCP message (the UDP payload). nullopt for anything that is not a whole one: a header
// cut short, no magic cookie, no valid message type, an Ethernet client address of another
// length, an option running past its field. Options end at End or at the field's end; pads
// are skipped; an option given more than once is joined (RFC 3396); option overload reads the
// file, then the sname field as options too.
std::optional<TDhcpMessage> ParseDhcpMessage(std::span<const std::byte> payload);

// A DHCPDISCOVER from clientMac asking for an answer by broadcast, with transactionId; it asks
// for the mask, the router, the name servers and the lease time.
std::vector<std::byte> BuildDhcpDiscover(const TMacAddress& clientMac, std::uint32_t transactionId);
