#pragma once

#include <array>
#include <cstdint>

// Where a delivered name came from. The name message carries it in dwData, which the window
// does not read.
enum class TNameSource : std::uintptr_t {
    Address = 0,
    Dns = 1,
    Mdns = 2,
    Netbios = 3,
    Upnp = 4,
    Dhcp = 5,
};
// "address", "dns", "mdns", "netbios", "upnp", "dhcp"
const char* NameSourceText(TNameSource source);

// The sources that can name a host, best first; a host none of them names keeps its dotted
// address. A new source is one more entry here and a helper that reports to the name board.
inline constexpr std::array NamePreference{TNameSource::Dns, TNameSource::Mdns, TNameSource::Upnp,
                                           TNameSource::Dhcp, TNameSource::Netbios};
