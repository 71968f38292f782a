/*
 * Asks the kernel what it knows of IPv6 on this machine's links. The address functions take a
 * fresh getifaddrs list on each call and filter it, by interface name or by prefix. The neighbour
 * table comes from one netlink dump, read datagram by datagram until its end and reduced to usable
 * entries of one interface. Nothing is cached, so each answer holds for the moment of the call.
 */
#include "platform/net/LinkIPv6.h"

#include "platform/base/FileDescriptor.h"

#include <ifaddrs.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

using TIfAddrsPtr = std::unique_ptr<ifaddrs, decltype(&freeifaddrs)>;

// A fixed number will do: each read opens its own socket and sends one dump on it.
constexpr std::uint32_t DumpSeq = 1;
// The kernel answers a dump at once; a reply that takes longer than this will not come.
constexpr timeval DumpWait{1, 0};

// The caller must know that address points to a sockaddr_in6, as nothing here checks the family.
TIPv6Address AddressOf(const sockaddr* address) {
    TIPv6Address out{};
    std::memcpy(out.data(), &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, 16);
    return out;
}

// Counts the set bits, which equals the prefix length as long as the mask's ones are contiguous:
// eight bytes of 0xff and eight of 0 give 64.
int PrefixLengthOf(const TIPv6Address& mask) {
    int length = 0;
    for (const std::uint8_t byte : mask)
        length += std::popcount(byte);
    return length;
}

// Every interface's IPv6 host addresses, with the interface's name.
TResult<std::vector<std::pair<std::string, TOwnIPv6Address>>> EveryOwnIPv6Address() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0)
        return SystemError("getifaddrs", errno);
    // Owns the list from here on, so every later return frees it. Names and addresses are copied
    // out before that happens.
    TIfAddrsPtr list(raw, &freeifaddrs);
    std::vector<std::pair<std::string, TOwnIPv6Address>> addresses;
    for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
        // getifaddrs may list an interface with a null address, so the pointer is tested before
        // the family.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET6)
            continue;
        const TIPv6Address address = AddressOf(entry->ifa_addr);
        // Without a netmask the address counts as a prefix of its own, 128 bits long.
        const int length = entry->ifa_netmask ? PrefixLengthOf(AddressOf(entry->ifa_netmask)) : 128;
        if (IsHostAddress(address))
            addresses.emplace_back(entry->ifa_name, TOwnIPv6Address{address, length});
    }
    return addresses;
}

} // namespace

TResult<std::vector<TOwnIPv6Address>> OwnIPv6Addresses(const std::string& interface) {
    auto every = EveryOwnIPv6Address();
    if (!every)
        return every.Err();
    // An interface that is unknown or has no IPv6 address gives an empty list, not an error.
    std::vector<TOwnIPv6Address> addresses;
    for (const auto& [name, own] : *every)
        if (name == interface)
            addresses.push_back(own);
    return addresses;
}

std::optional<std::string> IPv6InterfaceFor(const TIPv6Address& address) {
    const auto every = EveryOwnIPv6Address();
    // A failed address lookup gives the same answer as no match, so callers cannot tell the two
    // apart.
    if (!every || KindOf(address) == TIPv6Kind::LinkLocal)
        return std::nullopt;
    for (const auto& [name, own] : *every)
        if (KindOf(own.Address) != TIPv6Kind::LinkLocal &&
            InPrefix(address, own.Address, own.PrefixLength))
            return name;
    return std::nullopt;
}

TResult<std::vector<TNeighbour6Entry>> ReadNeighbour6Table(unsigned ifindex) {
    TFileDescriptor socket(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!socket.Valid())
        return SystemError("netlink socket", errno);
    // The limit applies to each recv, not to the whole dump; when it passes, recv fails and the
    // read ends with an error.
    setsockopt(socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &DumpWait, sizeof DumpWait);
    const auto dump = BuildNeighbour6Dump(DumpSeq);
    if (send(socket.Get(), dump.data(), dump.size(), 0) < 0)
        return SystemError("neighbour table", errno);
    std::vector<TNeighbour6Entry> entries;
    std::vector<std::byte> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = recv(socket.Get(), buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return SystemError("neighbour table", errno);
        auto datagram = ParseNeighbour6Messages(std::span(buffer).first(std::size_t(got)));
        // Entries without a resolved MAC are left out. The mask is 0x20 | 0x01 | 0x40 = 0x61, so a
        // stale entry (0x04) is kept and a failed one (0x20) dropped.
        for (const TNeighbour6Entry& entry : datagram.Entries)
            if (entry.IfIndex == ifindex && entry.Mac && *entry.Mac != TMacAddress{} &&
                !(entry.State & (NUD_FAILED | NUD_INCOMPLETE | NUD_NOARP)))
                entries.push_back(entry);
        // A dump may span several datagrams, so entries pile up until the end marker. An error on
        // the way returns no partial table.
        if (datagram.Done || got == 0)
            return entries;
    }
}
