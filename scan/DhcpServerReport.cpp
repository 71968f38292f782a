/*
 * Renders DHCP offers in two ways: as a tab-separated line for one offer, and as a sentence about
 * all servers that answered.
 */
#include "scan/DhcpServerReport.h"

#include "platform/net/IPv4Text.h"

namespace {

std::string Joined(const std::vector<std::uint32_t>& addresses) {
    std::string text;
    for (const std::uint32_t address : addresses)
        text += (text.empty() ? "" : ",") + DottedIPv4(address);
    return text;
}

std::string ServerText(const TDhcpOffer& offer) {
    return DottedIPv4(offer.ServerId) + " (" + MacText(offer.ServerMac) + ")";
}

} // namespace

// Absent values leave their field empty but keep its tab, so the columns don't shift: without a
// mask, two tabs follow each other.
std::string DhcpOfferLine(const TDhcpOffer& offer) {
    return DottedIPv4(offer.ServerId) + "\t" + MacText(offer.ServerMac) + "\t" +
           DottedIPv4(offer.Offered) + "\t" + (offer.Mask ? DottedIPv4(*offer.Mask) : "") + "\t" +
           Joined(offer.Routers) + "\t" + Joined(offer.DnsServers) + "\t" +
           (offer.LeaseSeconds ? std::to_string(*offer.LeaseSeconds) : "") + "\n";
}

std::string DhcpServersNotice(const std::vector<TDhcpOffer>& offers) {
    if (offers.empty())
        return {};
    // Only a single answer names the offered address; with several, the servers themselves are
    // listed.
    if (offers.size() == 1)
        return "DHCP server " + ServerText(offers[0]) + " offers " + DottedIPv4(offers[0].Offered);
    std::string list;
    for (const TDhcpOffer& offer : offers)
        list += (list.empty() ? "" : ", ") + ServerText(offer);
    // The count is that of the offers passed in, one list item for each.
    return std::to_string(offers.size()) + " DHCP servers answered on one link: " + list +
           "; all but one are likely rogue servers";
}
