/*
 * Turns the text of a dnsmasq lease file into leases, one line at a time: each line is split into
 * fields, checked and converted, and the first malformed line fails the whole parse.
 */
#include "scan/dhcp/DhcpText.h"
#include "scan/dhcp/LeaseFile.h"

#include <array>

namespace {

// The blank-separated fields of a line, as many as fit; the count found.
template <std::size_t N>
std::size_t SplitFields(std::string_view line, std::array<std::string_view, N>& fields) {
    // The views point into the caller's text. Fields beyond the Nth are not looked at, so a full
    // array does not show that the line ended there.
    std::size_t count = 0;
    while (count < N) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            break;
        line.remove_prefix(start);
        const auto end = line.find_first_of(" \t");
        fields[count++] = line.substr(0, end);
        line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    }
    return count;
}

} // namespace

TResult<std::vector<TDhcpLease>> ParseDnsmasqLeases(std::string_view text) {
    std::vector<TDhcpLease> leases;
    // Blank lines advance lineNo too, so a reported number matches the file.
    for (int lineNo = 1; !text.empty(); ++lineNo) {
        const std::string_view line = NextLine(text);
        std::array<std::string_view, 5> fields;
        const std::size_t count = SplitFields(line, fields);
        if (count == 0)
            continue;
        // The server's DUID, then its DHCPv6 leases.
        if (fields[0] == "duid")
            break;
        // Four fields are required: expiry, MAC, address and name. A fifth may follow and is
        // ignored.
        const auto expiry = ParseDecimal(fields[0]);
        const auto address = count >= 4 ? ParseDottedQuad(fields[2]) : std::nullopt;
        if (count < 4 || !expiry || !address)
            return Error("not a lease at line " + std::to_string(lineNo));
        TDhcpLease lease{.Address = *address, .Mac = ParseMac(fields[1])};
        if (fields[3] != "*")
            lease.Name = fields[3];
        // An expiry of 0 marks a lease that never ends, so Expires stays unset.
        if (*expiry != 0)
            lease.Expires = *expiry;
        leases.push_back(std::move(lease));
    }
    return leases;
}
