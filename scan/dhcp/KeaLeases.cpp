/*
 * Reads the header line first to learn where each needed column stands, then splits every row at
 * its commas, parses the address and numbers and hands the binding to a TLeaseLog, which settles
 * repeated addresses. Columns may come in any order and unknown ones are skipped. A missing column
 * or a row that does not parse ends the whole read with an error, so a caller gets all the
 * bindings or none.
 */
#include "scan/dhcp/DhcpText.h"
#include "scan/dhcp/LeaseFile.h"
#include "scan/dhcp/LeaseLog.h"

#include <algorithm>
#include <array>

namespace {

// The columns read, by their header names; the others are passed over.
enum TColumn { Address, HwAddress, ValidLifetime, Expire, Hostname, State, ColumnCount };
// In the order of TColumn: the index found here is used as the enum's value.
constexpr std::array<std::string_view, ColumnCount> ColumnNames = {
    "address", "hwaddr", "valid_lifetime", "expire", "hostname", "state"};

// A lifetime of 2^32 - 1 seconds never ends.
constexpr std::int64_t InfiniteLifetime = 0xFFFFFFFF;

// Kea writes a comma inside a field as "&#x2c".
std::string KeaFieldText(std::string_view field) {
    std::string out;
    for (std::size_t at = 0;;) {
        const auto escape = field.find("&#x2c", at);
        // When no escape is left, the count is larger than the rest of the field and substr cuts
        // it to that rest. "a&#x2cb" gives "a", then ",", then "b".
        out += field.substr(at, escape - at);
        if (escape == std::string_view::npos)
            return out;
        out += ',';
        at = escape + 5;
    }
}

} // namespace

TResult<std::vector<TDhcpLease>> ParseKeaLeases(std::string_view text) {
    std::array<int, ColumnCount> at;
    // -1 marks a column the header has not named.
    at.fill(-1);
    int columns = 0;
    for (std::string_view header = NextLine(text); !header.empty(); ++columns) {
        const auto comma = header.find(',');
        const auto name = TrimBlanks(header.substr(0, comma));
        header.remove_prefix(comma == std::string_view::npos ? header.size() : comma + 1);
        const auto known = std::find(ColumnNames.begin(), ColumnNames.end(), name);
        if (known != ColumnNames.end())
            at[known - ColumnNames.begin()] = columns;
    }
    // Past this check every entry of at is a valid index below columns.
    if (std::any_of(at.begin(), at.end(), [](int column) { return column < 0; }))
        return Error("the header of Kea's lease file lacks a column");
    TLeaseLog log;
    std::vector<std::string_view> fields;
    for (int lineNo = 2; !text.empty(); ++lineNo) {
        std::string_view line = NextLine(text);
        if (TrimBlanks(line).empty())
            continue;
        fields.clear();
        // Splitting at every comma is right because those inside a field are escaped. "a,,b" gives
        // three fields, the middle one empty.
        for (bool more = true; more;) {
            const auto comma = line.find(',');
            fields.push_back(line.substr(0, comma));
            more = comma != std::string_view::npos;
            line.remove_prefix(more ? comma + 1 : line.size());
        }
        // A row may have more fields than the header, not fewer. A short row gets no address, and
        // the parses below test the address first, so they never index past its end.
        const auto address = std::size_t(columns) <= fields.size()
                                 ? ParseDottedQuad(fields[at[Address]])
                                 : std::nullopt;
        const auto lifetime = address ? ParseDecimal(fields[at[ValidLifetime]]) : std::nullopt;
        const auto expire = address ? ParseDecimal(fields[at[Expire]]) : std::nullopt;
        const auto state = address ? ParseDecimal(fields[at[State]]) : std::nullopt;
        if (!address || !lifetime || !expire || !state)
            return Error("not a lease at line " + std::to_string(lineNo));
        TDhcpLease lease{.Address = *address,
                         .Mac = ParseMac(fields[at[HwAddress]]),
                         .Name = KeaFieldText(fields[at[Hostname]])};
        // Expires stays unset for an endless lease, though its expire field must still be a
        // number.
        if (*lifetime != InfiniteLifetime)
            lease.Expires = *expire;
        // A lease deleted or reclaimed is written again with no lifetime, or another state.
        log.Record(std::move(lease), *state == 0 && *lifetime != 0);
    }
    return std::move(log).Leases();
}
