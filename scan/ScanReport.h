#pragma once

#include "platform/net/IPv6Neighbours.h"
#include "scan/HostNotes.h"
#include "scan/ResultCells.h"
#include "scan/ScanSession.h"
#include "scan/dhcp/DhcpState.h"

#include <functional>
#include <span>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// How lumvex-scan prints a run. Plain: ADDRESS STATE MAC NAME SOURCE, tab-separated; Tsv adds
// VENDOR, SEEN, FLAGS, DHCP, LEASE, IPV6, KIND and EVIDENCE; Csv the same columns with a
// header line; Json one object per run; NetBoxCsv and PhpIpamCsv the addresses for those
// address managers' imports.
enum class TReportFormat { Plain, Tsv, Csv, Json, NetBoxCsv, PhpIpamCsv };

std::optional<TReportFormat> ParseReportFormat(std::string_view name);

// What a DHCP source says of a row's address, as text; empty fields where it says nothing.
struct TReportDhcp {
    std::string State;  // pool, leased or reserved
    std::string Source; // the file or socket; it and Name already escaped for a terminal
    std::string Mac;
    std::string Name;
    std::string Expires; // ISO 8601; empty for a pool, a reservation or a lease without end
};

// One IPv6 address a host was heard holding.
struct TReportIPv6 {
    std::string Address;
    std::string Kind; // link-local, unique-local or global
    std::string Seen; // ISO 8601: when it was last heard
    bool Temporary = false;
    std::vector<std::string> ConflictMacs; // every MAC heard holding it, when more than one
    bool operator==(const TReportIPv6&) const = default;
};

struct TReportRow {
    std::string Address;
    std::string State; // "in-use" or "free"
    std::string Mac;
    std::string Name;   // already escaped for a terminal
    std::string Source; // where the name came from: dns, mdns, upnp, netbios or address
    std::string Vendor;
    std::string Seen;               // ISO 8601, empty when never seen
    std::vector<std::string> Flags; // conflict, new, changed, gone
    std::vector<std::string> ConflictMacs;
    std::string Kind;                  // DeviceKind.h; empty when unsure
    std::vector<std::string> Evidence; // escaped for a terminal
    std::optional<TReportDhcp> Dhcp;   // none: no DHCP source knows the address
    std::vector<TReportIPv6> IPv6;
};

struct TReport {
    std::string Network; // the CIDR scanned, "10.77.0.0/24"
    std::string Time;
    std::vector<TReportRow> Rows;
    std::string GatewayMac; // of the network's default gateway; empty when none is known
    int PrefixLength = TScanTarget::DefaultPrefixLength; // of Network
};

// The shape of the JSON object; raised when a field changes meaning or goes away (a key added,
// as "dhcp" was, leaves it).
inline constexpr int JsonReportVersion = 1;

// What the history adds to the address at an index of the run; null when it adds nothing.
using TNotesLookup = std::function<const THostNotes*(std::size_t index)>;

// What the DHCP sources say of an address (host byte order).
using TDhcpLookup = std::function<TDhcpAddressState(std::uint32_t address)>;

// The text of a DHCP state; none for no state.
std::optional<TReportDhcp> ReportDhcp(const TDhcpAddressState& state);

// One row per address of the run, ascending; free and unknown ones only when all. In use or
// not, a row has what dhcp says of its address (null: nothing).
std::vector<TReportRow> ReportRows(const TScanTarget& target, std::span<const THostOutcome> hosts,
                                   const TNotesLookup& notes, bool all,
                                   const TDhcpLookup& dhcp = {});

// The report of a session's run; with gateway, the MAC of the network's default gateway too
// (which JSON carries).
TReport SessionReport(const TScanSession& session, bool all, bool gateway,
                      const TDhcpLookup& dhcp = {});

// Adds the IPv6 addresses heard on the link (at seen) to the rows of their MACs, and a row of
// state ipv6-only, without an IPv4 address, for each MAC that no row has (when ipv6Only) and
// that is not listedElsewhere (in another network of the link). An address heard from two MACs
// is a conflict: its item names them, and their rows are flagged.
void AddIPv6(TReport& report, const std::vector<TIPv6Sighting>& sightings, const std::string& seen,
             bool ipv6Only, const std::set<std::string>& listedElsewhere = {});

// Plain, Tsv, Csv and Json; the address managers' formats are FormatIpamReport's.
std::string FormatReport(const TReport& report, TReportFormat format);
// Several networks' reports one after another, in their order: csv under one header line, json
// one object per network, each on a line of its own.
std::string FormatReports(std::span<const TReport> reports, TReportFormat format);

// A field quoted when it holds a comma, a quote or a line break (RFC 4180), after a ' is put
// before one that begins with =, +, -, @, a tab or a carriage return, so that a spreadsheet
// shows it as text instead of running it as a formula.
std::string CsvField(std::string_view text);
// A JSON string literal with its quotes.
std::string JsonString(std::string_view text);

// What --check found at one address: each MAC that answered, in the order they came, with its
// vendor (escaped for a terminal); none when it is free. Seen: what the history says of it.
struct TCheckAnswer {
    struct TMac {
        std::string Mac;
        std::string Vendor;
    };
    std::string Address;
    std::vector<TMac> Macs;
    std::string Seen;
};

// One line per MAC, ADDRESS STATE MAC VENDOR SEEN, tab-separated: STATE in-use for one MAC,
// conflict on each line when more than one answered; one free line, MAC and VENDOR empty.
std::string FormatCheckLines(const TCheckAnswer& answer);

// What --history prints: per network KEY RUNS LAST-RUN; per address and network each MAC and
// name with its first and last time, tab-separated.
std::string FormatNetworkLine(const TNetworkMemory& memory);
std::string FormatHostHistory(const std::string& address, const TNetworkMemory& memory, int hostNo);
