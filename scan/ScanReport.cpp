/*
 * Turns the outcome of a network scan into report rows and writes those rows as tab-separated
 * text, CSV or JSON. SessionReport gathers a finished session's data and has ReportRows build one
 * row per address from the probe result, the history notes and the DHCP state. AddIPv6 can then
 * extend that report; it finds rows by their MAC text, so it has to run after the rows exist and
 * before FormatReport or FormatReports prints them. Names and similar free text are escaped while
 * the rows are built, and the formatters add only the quoting of their own format. The check and
 * history lines are written straight from their own structures, without a TReport.
 */
#include "scan/ScanReport.h"

#include "platform/base/MacAddress.h"
#include "platform/net/ArpConflict.h"
#include "scan/DeviceKind.h"
#include "scan/NameText.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += separator; // after an empty field too: an ipv6-only row has no address
        text += items[i];
    }
    return text;
}

// Quotes each item first and joins afterwards, so a comma inside an item stays inside its string
// literal. An empty list gives [].
std::string JsonList(const std::vector<std::string>& items) {
    std::vector<std::string> quoted;
    for (const std::string& item : items)
        quoted.push_back(JsonString(item));
    return "[" + Join(quoted, ",") + "]";
}

// The order here must match the header line in FormatReport: five columns for Plain, and eight
// more for the other formats, thirteen in all.
std::vector<std::string> Columns(const TReportRow& row, TReportFormat format) {
    std::vector<std::string> columns{row.Address, row.State, row.Mac, row.Name, row.Source};
    if (format != TReportFormat::Plain) {
        columns.push_back(row.Vendor);
        columns.push_back(row.Seen);
        columns.push_back(Join(row.Flags, ","));
        // A row without DHCP data still adds two empty columns; leaving them out would shift IPV6,
        // KIND and EVIDENCE to the left under the wrong headings.
        columns.push_back(row.Dhcp ? row.Dhcp->State : std::string());
        columns.push_back(row.Dhcp ? row.Dhcp->Expires : std::string());
        std::vector<std::string> addresses;
        for (const TReportIPv6& item : row.IPv6)
            addresses.push_back(item.Address);
        columns.push_back(Join(addresses, ","));
        columns.push_back(row.Kind);
        columns.push_back(Join(row.Evidence, "; "));
    }
    return columns;
}

// A string, or null for an empty one.
std::string JsonStringOrNull(std::string_view text) {
    return text.empty() ? std::string("null") : JsonString(text);
}

// Tells two kinds of absence apart: the whole value is null when the row has no DHCP data, while
// an object with null members means a source knows the address but gave no MAC, name or expiry.
std::string JsonDhcp(const std::optional<TReportDhcp>& dhcp) {
    if (!dhcp)
        return "null";
    return "{\"state\":" + JsonString(dhcp->State) + ",\"source\":" + JsonString(dhcp->Source) +
           ",\"mac\":" + JsonStringOrNull(dhcp->Mac) + ",\"name\":" + JsonStringOrNull(dhcp->Name) +
           ",\"expires\":" + JsonStringOrNull(dhcp->Expires) + "}";
}

// Unlike the row's own conflict_macs, which prints as [] when empty, the key is left out of an
// IPv6 item that has no conflict.
std::string JsonIPv6(const std::vector<TReportIPv6>& items) {
    std::vector<std::string> objects;
    for (const TReportIPv6& item : items)
        objects.push_back(
            "{\"address\":" + JsonString(item.Address) + ",\"kind\":" + JsonString(item.Kind) +
            ",\"seen\":" + JsonString(item.Seen) +
            ",\"temporary\":" + (item.Temporary ? "true" : "false") +
            (item.ConflictMacs.empty() ? std::string()
                                       : ",\"conflict_macs\":" + JsonList(item.ConflictMacs)) +
            "}");
    return "[" + Join(objects, ",") + "]";
}

std::string Json(const TReport& report) {
    std::string text = "{\"format_version\":" + std::to_string(JsonReportVersion) +
                       ",\"network\":" + JsonString(report.Network) +
                       ",\"gateway_mac\":" + JsonStringOrNull(report.GatewayMac) +
                       ",\"time\":" + JsonString(report.Time) + ",\"hosts\":[";
    for (std::size_t i = 0; i < report.Rows.size(); ++i) {
        const TReportRow& row = report.Rows[i];
        // Starts every host on a line of its own, with the comma ending the line before. Without
        // rows nothing is added and the text closes as "hosts":[]}.
        text += i ? ",\n" : "\n";
        text += "{\"address\":" + JsonString(row.Address) + ",\"state\":" + JsonString(row.State);
        text += ",\"mac\":" + JsonString(row.Mac) + ",\"name\":" + JsonString(row.Name);
        text += ",\"source\":" + JsonString(row.Source);
        text += ",\"vendor\":" + JsonString(row.Vendor) + ",\"seen\":" + JsonString(row.Seen);
        text += ",\"flags\":" + JsonList(row.Flags);
        text += ",\"conflict_macs\":" + JsonList(row.ConflictMacs);
        text += ",\"dhcp\":" + JsonDhcp(row.Dhcp);
        text += ",\"ipv6\":" + JsonIPv6(row.IPv6);
        text += ",\"kind\":" + JsonString(row.Kind) + ",\"evidence\":" + JsonList(row.Evidence);
        text += "}";
    }
    return text + "]}\n";
}

} // namespace

// Matches exactly and with regard to case. Plain has no name here, so "plain" gives nullopt like
// any unknown word.
std::optional<TReportFormat> ParseReportFormat(std::string_view name) {
    if (name == "tsv")
        return TReportFormat::Tsv;
    if (name == "csv")
        return TReportFormat::Csv;
    if (name == "json")
        return TReportFormat::Json;
    if (name == "netbox-csv")
        return TReportFormat::NetBoxCsv;
    if (name == "phpipam-csv")
        return TReportFormat::PhpIpamCsv;
    return std::nullopt;
}

// An empty result for the None state is what JsonDhcp prints as null and Columns as two empty
// fields. Source and Name are escaped here because the formatters do not do it later.
std::optional<TReportDhcp> ReportDhcp(const TDhcpAddressState& state) {
    if (state.State == TDhcpState::None)
        return std::nullopt;
    return TReportDhcp{.State = std::string(DhcpStateText(state.State)),
                       .Source = EscapeName(state.Source),
                       .Mac = state.Mac ? MacText(*state.Mac) : std::string(),
                       .Name = EscapeName(state.Name),
                       .Expires = state.Expires ? IsoTime(*state.Expires) : std::string()};
}

// hosts[i] must be the outcome of target.HostAt(i), and notes is asked with that same i. When all
// is false, skipped addresses make a row's position differ from its host index: if only hosts 0
// and 5 are in use, host 5 becomes row 1 but still takes notes(5).
std::vector<TReportRow> ReportRows(const TScanTarget& target, std::span<const THostOutcome> hosts,
                                   const TNotesLookup& notes, bool all, const TDhcpLookup& dhcp) {
    std::vector<TReportRow> rows;
    // Sized once: a /16's rows are megabytes, and growing them would hold two copies at once.
    rows.reserve(all ? hosts.size()
                     : static_cast<std::size_t>(std::count_if(
                           hosts.begin(), hosts.end(), [](const auto& h) { return h.InUse(); })));
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const THostOutcome& host = hosts[i];
        const bool inUse = host.InUse();
        if (!all && !inUse)
            continue;
        TReportRow row;
        row.Address = DottedHostOrder(target.HostAt(i));
        // A host that is not in use counts as free only if its outcome is known; otherwise the row
        // says unknown rather than claim a free address.
        row.State = inUse ? "in-use" : host.Known() ? "free" : "unknown";
        const auto& mac = host.Probe.Mac;
        // An all-zero MAC is left out as if there were none. AddIPv6 skips rows with an empty MAC,
        // so such a row cannot attract IPv6 addresses.
        if (inUse && mac && *mac != TMacAddress{})
            row.Mac = MacText(*mac);
        row.Name = EscapeName(host.Name.value_or(""));
        if (host.Source)
            row.Source = NameSourceText(*host.Source);
        // OtherMacs holds the further answers, so the probe's own MAC goes first to make the list
        // complete: one main MAC and two others give three entries.
        if (inUse && !host.Probe.OtherMacs.empty()) {
            row.Flags.push_back("conflict");
            if (mac)
                row.ConflictMacs.push_back(MacText(*mac));
            for (const TMacAddress& other : host.Probe.OtherMacs)
                row.ConflictMacs.push_back(MacText(other));
            // Router redundancy answers this way too: say so beside the conflict.
            if (AnyVirtualRouter(host.Probe.OtherMacs) || (mac && IsVirtualRouterMac(*mac)))
                row.Flags.push_back("virtual-router");
        }
        if (inUse) {
            TDeviceKind kind = HostKind(host);
            row.Kind = std::move(kind.Kind);
            for (const std::string& item : kind.Evidence)
                row.Evidence.push_back(EscapeName(item));
        }
        // An empty std::function throws when called, so notes is tested before use, as dhcp is
        // below. A null note leaves Vendor and Seen empty and adds no flags.
        if (const THostNotes* note = notes ? notes(i) : nullptr) {
            row.Vendor = EscapeName(note->Vendor.value_or(""));
            if (note->LastSeen)
                row.Seen = IsoTime(*note->LastSeen);
            if (note->Change.New)
                row.Flags.push_back("new");
            if (note->Change.MacChanged)
                row.Flags.push_back("changed");
            if (note->Change.Gone)
                row.Flags.push_back("gone");
        }
        if (dhcp)
            row.Dhcp = ReportDhcp(dhcp(target.HostAt(i)));
        rows.push_back(std::move(row));
    }
    return rows;
}

TReport SessionReport(const TScanSession& session, bool all, bool gateway,
                      const TDhcpLookup& dhcp) {
    const TScanTarget& target = session.Target();
    TReport report{
        target.Text(), IsoTime(session.Time()),
        ReportRows(
            target, session.Hosts(), [&](std::size_t i) { return session.NotesOf(i); }, all, dhcp)};
    // Gives the MAC this run heard at an address, or nothing when the address lies outside the
    // target, so no index beyond the session's hosts is used.
    const auto answered = [&](std::uint32_t address) -> std::optional<TMacAddress> {
        const auto index = target.IndexOf(address);
        return index ? session.Hosts()[*index].Probe.Mac : std::nullopt;
    };
    // GatewayMac stays empty when it was not asked for or not found; Json prints both cases as
    // null.
    if (gateway)
        if (const auto mac = CurrentGatewayMac(target.Anchor(), answered, session.InterfaceName()))
            report.GatewayMac = MacText(*mac);
    report.PrefixLength = target.PrefixLength();
    return report;
}

void AddIPv6(TReport& report, const std::vector<TIPv6Sighting>& sightings, const std::string& seen,
             bool ipv6Only, const std::set<std::string>& listedElsewhere) {
    // All holders of each address are collected before any row is touched. If address A is heard
    // from m1 and later from m2, the item added for m1 already names both; a single pass would
    // miss m2 there.
    std::map<TIPv6Address, std::vector<std::string>> holders;
    for (const TIPv6Sighting& sighting : sightings) {
        auto& macs = holders[sighting.Address];
        if (std::find(macs.begin(), macs.end(), MacText(sighting.Mac)) == macs.end())
            macs.push_back(MacText(sighting.Mac));
    }
    // Keeps indexes rather than pointers, because rows appended below can make the vector
    // reallocate. try_emplace keeps the first row when several share a MAC, so the IPv6 addresses
    // of a machine with two IPv4 addresses are listed once, at the earlier row.
    std::map<std::string, std::size_t> rowOf;
    for (std::size_t i = 0; i < report.Rows.size(); ++i)
        if (!report.Rows[i].Mac.empty())
            rowOf.try_emplace(report.Rows[i].Mac, i);
    for (const TIPv6Sighting& sighting : sightings) {
        const std::string mac = MacText(sighting.Mac);
        auto found = rowOf.find(mac);
        if (found == rowOf.end()) {
            // listedElsewhere matters only for a MAC without a row here; one that has a row gets
            // its addresses either way.
            if (!ipv6Only || listedElsewhere.contains(mac))
                continue;
            TReportRow row;
            row.State = "ipv6-only";
            row.Mac = mac;
            report.Rows.push_back(std::move(row));
            // The new row is registered at once, so the MAC's next sighting extends it instead of
            // adding another.
            found = rowOf.emplace(mac, report.Rows.size() - 1).first;
        }
        // Taken only after the possible push_back, which could leave an earlier reference
        // dangling.
        TReportRow& row = report.Rows[found->second];
        const std::string address = IPv6Text(sighting.Address);
        // The same address heard again from the same MAC adds nothing.
        if (std::any_of(row.IPv6.begin(), row.IPv6.end(),
                        [&](const TReportIPv6& item) { return item.Address == address; }))
            continue;
        const auto& macs = holders[sighting.Address];
        row.IPv6.push_back({address, KindText(KindOf(sighting.Address)), seen, false,
                            macs.size() > 1 ? macs : std::vector<std::string>{}});
        // ReportRows may have set this flag already for an IPv4 conflict, and a second IPv6
        // conflict would set it again, so it is added only once.
        if (macs.size() > 1 &&
            std::find(row.Flags.begin(), row.Flags.end(), "conflict") == row.Flags.end())
            row.Flags.push_back("conflict");
    }
}

std::string FormatReport(const TReport& report, TReportFormat format) {
    if (format == TReportFormat::Json)
        return Json(report);
    std::string text;
    if (format == TReportFormat::Csv)
        text = "ADDRESS,STATE,MAC,NAME,SOURCE,VENDOR,SEEN,FLAGS,DHCP,LEASE,IPV6,KIND,EVIDENCE\r\n";
    for (const TReportRow& row : report.Rows) {
        std::vector<std::string> columns = Columns(row, format);
        // Fields are quoted one by one before joining: flags such as "conflict,new" hold a comma
        // and would otherwise split into two columns.
        if (format == TReportFormat::Csv) {
            for (std::string& column : columns)
                column = CsvField(column);
            text += Join(columns, ",") + "\r\n";
        } else {
            text += Join(columns, "\t") + "\n"; // no field holds a tab: names are escaped
        }
    }
    return text;
}

// Joins the finished texts as they are, relying on each one ending with a line break. With no
// reports the result is empty, without even the CSV header.
std::string FormatReports(std::span<const TReport> reports, TReportFormat format) {
    std::string text;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        std::string one = FormatReport(reports[i], format);
        if (i > 0 && format == TReportFormat::Csv)
            one.erase(0, one.find("\r\n") + 2); // its header line: the first one's stands
        text += one;
    }
    return text;
}

// The number of MACs decides the state for the whole address, so each line of a conflict says
// conflict. A free address keeps its empty MAC and VENDOR fields, which leaves SEEN in the fifth
// column.
std::string FormatCheckLines(const TCheckAnswer& answer) {
    if (answer.Macs.empty())
        return Join({answer.Address, "free", "", "", answer.Seen}, "\t") + "\n";
    const char* const state = answer.Macs.size() > 1 ? "conflict" : "in-use";
    std::string text;
    for (const TCheckAnswer::TMac& mac : answer.Macs)
        text += Join({answer.Address, state, mac.Mac, mac.Vendor, answer.Seen}, "\t") + "\n";
    return text;
}

// The apostrophe goes in before the quoting, so that it ends up inside the quotes as part of the
// value. For example =a,"b" first becomes '=a,"b" and then "'=a,""b""".
std::string CsvField(std::string_view text) {
    std::string field(text);
    // A spreadsheet runs a field that starts like a formula; one leading ' makes it text.
    if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string::npos)
        field.insert(0, 1, '\'');
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string JsonString(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below; the unsigned value keeps UTF-8 text out of that branch.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            quoted += escaped;
        } else {
            quoted += c; // names are escaped to valid UTF-8 before they get here
        }
    }
    return quoted + "\"";
}

std::string FormatNetworkLine(const TNetworkMemory& memory) {
    return memory.Network + "\t" + std::to_string(memory.Runs) + " runs\tlast " +
           (memory.LastRun ? IsoTime(*memory.LastRun) : std::string("never")) + "\n";
}

// Each line repeats the address and network and then names its kind (seen, mac, kind, folded or
// name), so it can be read alone. A host with nothing remembered gives an empty string.
std::string FormatHostHistory(const std::string& address, const TNetworkMemory& memory,
                              int hostNo) {
    // Host numbers start at 1, so hostNo 5 reads Hosts[4]; the caller must pass a number from 1 up
    // to the size of Hosts.
    const THostMemory& host = memory.Hosts[hostNo - 1];
    const std::string lead = address + "\t" + memory.Network + "\t";
    std::string text;
    if (host.LastSeen)
        text +=
            lead + "seen\t" + IsoTime(*host.LastSeen) + (host.InLastRun ? "\tlast run" : "") + "\n";
    for (const TSeenMac& mac : host.Macs) {
        text += lead + "mac\t" + MacText(mac.Mac) + "\t" + IsoTime(mac.First) + "\t" +
                IsoTime(mac.Last) + "\n";
        if (!mac.Evidence.empty())
            text += lead + "kind\t" + MacText(mac.Mac) + "\t" + mac.Kind + "\t" +
                    EscapeName(mac.Evidence) + "\n";
    }
    if (host.Folded.Count > 0)
        text += lead + "folded\t" + std::to_string(host.Folded.Count) + "\t" +
                IsoTime(host.Folded.First) + "\t" + IsoTime(host.Folded.Last) + "\n";
    for (const TSeenName& name : host.Names)
        text += lead + "name\t" + EscapeName(name.Name) + " (" + EscapeName(name.Source) + ")\t" +
                IsoTime(name.First) + "\t" + IsoTime(name.Last) + "\n";
    return text;
}
