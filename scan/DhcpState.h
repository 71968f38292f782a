#pragma once

#include "platform/base/MacAddress.h"

#include <cstdint>
#include <optional>
#include <string>

// What DHCP says of one address, beside what the wire's ARP says (which always wins for in
// use and free): inside a server's dynamic range, leased to a client, or reserved for one.
enum class TDhcpKind { Pool, Leased, Reserved };

struct TDhcpState {
    TDhcpKind Kind = TDhcpKind::Leased;
    std::string Source;                  // who said so: "wire" for what was heard on the link
    std::optional<TMacAddress> Mac;      // the lease's or reservation's holder
    std::string Name;                    // the host name the holder gave, or the reservation's
    std::optional<std::int64_t> Expires; // a lease's end, seconds since 1970 (UTC), when known
};

// "pool", "leased", "reserved"
const char* DhcpKindText(TDhcpKind kind);
