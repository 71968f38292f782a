/*
 * Tells the server from the first line that is not blank, then passes the whole text to that
 * server's parser. Recognition moves only its own copy of the view, so the parser still starts at
 * the beginning.
 */
#include "scan/dhcp/LeaseFile.h"

#include "scan/dhcp/DhcpText.h"

std::optional<TLeaseFormat> RecogniseLeaseFormat(std::string_view text) {
    std::string_view line;
    while (!text.empty() && (line = TrimBlanks(NextLine(text))).empty()) {
    }
    // The text was empty or held blank lines only.
    if (line.empty())
        return TLeaseFormat::Dnsmasq;
    if (line.starts_with("address,"))
        return TLeaseFormat::KeaCsv;
    // dhcpd starts its file with a comment, then its own statements; dnsmasq writes no comment.
    if (line.starts_with('#') || line.starts_with("lease ") || line.starts_with("server-duid") ||
        line.starts_with("authoring-byte-order"))
        return TLeaseFormat::IscDhcpd;
    // dnsmasq starts with its DUID when it holds DHCPv6 leases only.
    if (line.starts_with("duid "))
        return TLeaseFormat::Dnsmasq;
    // A dnsmasq lease starts with its expiry: "1700000000 aa:bb:..." has a decimal number before
    // the first blank.
    const auto blank = line.find_first_of(" \t");
    if (blank != std::string_view::npos && ParseDecimal(line.substr(0, blank)))
        return TLeaseFormat::Dnsmasq;
    return std::nullopt;
}

TResult<std::vector<TDhcpLease>> ParseLeaseFile(std::string_view text) {
    const auto format = RecogniseLeaseFormat(text);
    if (!format)
        return Error("not a lease file of dnsmasq, ISC dhcpd or Kea");
    switch (*format) {
    case TLeaseFormat::Dnsmasq:
        return ParseDnsmasqLeases(text);
    case TLeaseFormat::IscDhcpd:
        return ParseIscLeases(text);
    case TLeaseFormat::KeaCsv:
        return ParseKeaLeases(text);
    }
    // Reached only by a value outside the enum, as each case above returns.
    return Error("not a lease file of dnsmasq, ISC dhcpd or Kea");
}
