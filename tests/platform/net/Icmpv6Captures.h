#pragma once

#include "platform/net/IPv6Address.h"

#include <cstddef>
#include <string>
#include <vector>

// IPv6 packets as a SOCK_DGRAM packet socket received them in the lab (`lab run --ipv6`) from
// the Linux stacks of its hosts, one hex string each; the router advertisement is built by
// hand, as no lab host sends one.
namespace Icmpv6Captures {

// fe80::6c:76ff:fe00:1 answers an echo to ff02::1 (id 0x1234, seq 1, "lumvex").
inline constexpr const char* EchoReply =
    "6009b575000e3a40fe80000000000000006c76fffe000001fe80000000000000006c76fffe0000fa810044481234"
    "00016c756d766578";
// fd77::fa asks fd77::1 for an echo.
inline constexpr const char* EchoRequest =
    "6005c11d000e3a40fd7700000000000000000000000000fafd770000000000000000000000000001800032331234"
    "00016c756d766578";
// fd77::7 asks for fd77::fa, from 02:6c:76:00:00:07.
inline constexpr const char* Solicitation =
    "6000000000203afffd770000000000000000000000000007ff0200000000000000000001ff0000fa870004410000"
    "0000fd7700000000000000000000000000fa0101026c76000007";
// fd77::1 answers for itself (solicited, override) at 02:6c:76:00:00:01.
inline constexpr const char* Advertisement =
    "6000000000203afffd770000000000000000000000000001fd7700000000000000000000000000fa8800a3d26000"
    "0000fd7700000000000000000000000000010201026c76000001";
// A duplicate-address probe from :: for fe80::6c:76ff:fe00:1, with a nonce option.
inline constexpr const char* DuplicateProbe =
    "6000000000203aff00000000000000000000000000000000ff0200000000000000000001ff000001870093820000"
    "0000fe80000000000000006c76fffe0000010e010e40206e367f";
// fe80::6c:76ff:fe00:1 looks for routers, from 02:6c:76:00:00:01.
inline constexpr const char* RouterSolicitation =
    "6000000000103afffe80000000000000006c76fffe000001ff02000000000000000000000000000285008e530000"
    "00000101026c76000001";
// fe80::6c:76ff:fe00:fe advertises fd77:0:0:1::/64 for addresses of the hosts' own making.
inline constexpr const char* RouterAdvertisement =
    "6000000000383afffe80000000000000006c76fffe0000feff02000000000000000000000000000186007"
    "92b4000070800000000000000000101026c760000fe030440c0000151800000384000000000fd7700000000"
    "00010000000000000000";
// fe80::6c:76ff:fe06:7 reports two groups, after a hop-by-hop router alert.
inline constexpr const char* ListenerReport =
    "6000000000380001fe80000000000000006c76fffe060007ff0200000000000000000000000000163a0005020000"
    "01008f00f9610000000204000000ff0200000000000000000001ff00000704000000ff0200000000000000000001"
    "ff060007";

// The bytes of one of the hex strings above.
inline std::vector<std::byte> FromHex(const char* hex) {
    std::vector<std::byte> out;
    for (const std::string text(hex); out.size() * 2 + 1 < text.size();)
        out.push_back(std::byte(std::stoi(text.substr(out.size() * 2, 2), nullptr, 16)));
    return out;
}

// A test's address, written as text.
inline TIPv6Address Address(const char* text) {
    return ParseIPv6(text).value();
}

} // namespace Icmpv6Captures
