#pragma once

// What a DHCP server knows of an address, beside what the wire says of it: the plain words
// every DHCP source (a lease file, a server's configuration, its control socket, the wire)
// speaks.
#include "platform/base/MacAddress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Seconds since the epoch, UTC.
using TDhcpTime = std::int64_t;

// Ordered from the least to the most specific: a reservation says more than a lease, a lease
// more than a pool, so the larger one is the one a user is told.
enum class TDhcpState { None, Pool, Leased, Reserved };

// "pool", "leased", "reserved"; empty for None.
std::string_view DhcpStateText(TDhcpState state);

// A server's dynamic range, host byte order, both ends included.
struct TDhcpPool {
    std::uint32_t First = 0;
    std::uint32_t Last = 0;
};

// A binding a server handed out. It is a lease until it expires.
struct TDhcpLease {
    std::uint32_t Address = 0; // host byte order
    std::optional<TMacAddress> Mac;
    std::string Name;                 // the client's host name; empty: none given
    std::optional<TDhcpTime> Expires; // none: it never expires
};

// A fixed address for one client.
struct TDhcpReservation {
    std::uint32_t Address = 0;      // host byte order
    std::optional<TMacAddress> Mac; // none: the client is known by name or client id only
    std::string Name;
};

// What the sources together say of one address: the most specific state, and what they say
// with it.
struct TDhcpAddressState {
    TDhcpState State = TDhcpState::None;
    std::string Source; // the file or socket that said it
    std::optional<TMacAddress> Mac;
    std::string Name;
    std::optional<TDhcpTime> Expires; // Leased: none when the lease never expires
    TDhcpPool Pool;                   // Pool: the range the address lies in
};
