#pragma once

#include "platform/net/DhcpServers.h"

#include <string>
#include <vector>

// The servers' answer to one search's DISCOVER, as the window's worker posts it.
struct TDhcpServersAnswer {
    unsigned Search = 0; // which search asked
    std::string Interface;
    TResult<std::vector<TDhcpOffer>> Offers = std::vector<TDhcpOffer>{};
};

// SERVER-ID<TAB>MAC<TAB>OFFERED<TAB>MASK<TAB>ROUTER<TAB>DNS<TAB>LEASE-SECONDS and a line end;
// several routers or name servers are joined with commas, what the offer left out is empty.
std::string DhcpOfferLine(const TDhcpOffer& offer);

// Who answered, in one sentence: "DHCP server 10.77.0.2 (MAC) offers 10.77.0.50", or, with more
// than one, every server and that the link has more than one (a rogue server, most often);
// empty when none did.
std::string DhcpServersNotice(const std::vector<TDhcpOffer>& offers);
