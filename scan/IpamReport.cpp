/*
 * Turns scan reports into CSV text for an address manager's import and leaves the other formats to
 * FormatReports. FormatFile does the CSV work: it writes one header, has Rows and IpamRow pick and
 * convert each report's rows, and lets the column function of a TIpamFile lay out the fields. What
 * differs between the two managers is held in NetBoxFile and PhpIpamFile, so the choice of rows
 * and the wording of descriptions are the same for both.
 */
#include "scan/IpamReport.h"

#include <algorithm>

namespace {

// Quoting happens here through CsvField, so the column functions hand over plain values. The
// header lines do not pass through and therefore carry their own line ending.
std::string CsvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i > 0 ? "," : "") + CsvField(fields[i]);
    return line + "\r\n";
}

// Rows for which IpamRow gives nothing are dropped; the rest keep the report's order.
std::vector<TIpamRow> Rows(const TReport& report) {
    std::vector<TIpamRow> rows;
    for (const TReportRow& row : report.Rows)
        if (auto ipam = IpamRow(row))
            rows.push_back(std::move(*ipam));
    return rows;
}

// One address manager's file: its header line and the fields of each row.
struct TIpamFile {
    const char* Header;
    std::vector<std::string> (*Fields)(const TIpamRow& row, int prefixLength);
};

const TIpamFile NetBoxFile{"address,status,dns_name,description,tags\r\n",
                           [](const TIpamRow& row, int prefixLength) -> std::vector<std::string> {
                               // Indexed by the value of TIpamStatus, so the order must follow
                               // Active, Dhcp, Reserved, here and in Tags below; a new status
                               // needs an entry in both tables.
                               static const char* const Statuses[] = {"active", "dhcp", "reserved"};
                               // The import has no column for the MAC or the last sighting; they
                               // reach it inside Description. The empty last field keeps the count
                               // equal to the header's five columns.
                               return {row.Address + "/" + std::to_string(prefixLength),
                                       Statuses[static_cast<int>(row.Status)], row.DnsName,
                                       row.Description, ""};
                           }};

const TIpamFile PhpIpamFile{"IP address,Hostname,Description,MAC,Note,Tag\r\n",
                            [](const TIpamRow& row, int) -> std::vector<std::string> {
                                static const char* const Tags[] = {"Used", "DHCP", "Reserved"};
                                return {row.Address,
                                        row.DnsName,
                                        row.Description,
                                        row.Mac,
                                        row.Seen.empty() ? "" : "last seen " + row.Seen,
                                        Tags[static_cast<int>(row.Status)]};
                            }};

// The header once, then each network's rows in their order.
std::string FormatFile(std::span<const TReport> reports, const TIpamFile& file) {
    std::string text = file.Header;
    // The prefix length comes from the row's own report, so networks of different sizes can share
    // one file.
    for (const TReport& report : reports)
        for (const TIpamRow& row : Rows(report))
            text += CsvLine(file.Fields(row, report.PrefixLength));
    return text;
}

} // namespace

// Without a DHCP record the address is active. With one, the state is compared as text, and any
// state other than the reserved one counts as dhcp.
TIpamStatus IpamStatus(const TReportRow& row) {
    if (!row.Dhcp)
        return TIpamStatus::Active;
    return row.Dhcp->State == DhcpStateText(TDhcpState::Reserved) ? TIpamStatus::Reserved
                                                                  : TIpamStatus::Dhcp;
}

// Checks label by label: "nas.local." loses its trailing dot, then "nas" and "local" pass. "a..b"
// fails at the empty label in the middle.
bool IsIpamDnsName(const std::string& text) {
    std::string_view rest = text;
    // Just one dot is dropped, so "host.." still ends in an empty label and is refused, and "."
    // alone becomes empty.
    if (rest.ends_with('.'))
        rest.remove_suffix(1);
    if (rest.empty())
        return false;
    for (;;) {
        const std::size_t dot = rest.find('.');
        const std::string_view label = rest.substr(0, dot);
        // The character ranges are spelled out, so the result does not depend on the locale and
        // bytes outside ASCII are refused.
        const bool valid = !label.empty() && !label.starts_with('-') && !label.ends_with('-') &&
                           std::all_of(label.begin(), label.end(), [](char c) {
                               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                      (c >= '0' && c <= '9') || c == '-' || c == '_';
                           });
        if (!valid)
            return false;
        if (dot == std::string_view::npos)
            return true;
        rest.remove_prefix(dot + 1);
    }
}

std::optional<TIpamRow> IpamRow(const TReportRow& row) {
    if (row.State != "in-use" && !row.Dhcp)
        return std::nullopt;
    TIpamRow ipam{row.Address, IpamStatus(row)};
    // A name that is the address itself says nothing; one with blanks (a UPnP friendly name)
    // is no DNS name and goes into the description. An address nobody answers for is named
    // and given a MAC by its lease or reservation.
    const bool named = !row.Name.empty() && row.Source != "address";
    const std::string name = named ? row.Name : row.Dhcp ? row.Dhcp->Name : std::string();
    // When the scan gave no name, a non-empty name can only have come from the DHCP record, hence
    // the fixed source; with an empty name it is not used.
    const std::string source = named ? row.Source : std::string("dhcp");
    if (IsIpamDnsName(name))
        ipam.DnsName = name;
    // A MAC the scan saw wins over the one in the DHCP record.
    ipam.Mac = !row.Mac.empty() ? row.Mac : row.Dhcp ? row.Dhcp->Mac : std::string();
    std::vector<std::string> parts;
    // A name refused as a DNS name is kept here with its source: "Living Room TV" from upnp gives
    // "name Living Room TV (upnp)".
    if (!name.empty() && ipam.DnsName.empty())
        parts.push_back("name " + name + " (" + source + ")");
    if (!ipam.Mac.empty())
        parts.push_back("MAC " + ipam.Mac);
    if (!row.Vendor.empty())
        parts.push_back("vendor " + row.Vendor);
    if (!row.Seen.empty())
        parts.push_back("last seen " + row.Seen);
    if (!row.ConflictMacs.empty()) {
        std::string macs;
        for (const std::string& mac : row.ConflictMacs)
            macs += (macs.empty() ? "" : " ") + mac;
        parts.push_back("conflict: " + macs);
    }
    if (row.Dhcp)
        parts.push_back("DHCP " + row.Dhcp->State +
                        (row.Dhcp->Expires.empty() ? "" : " until " + row.Dhcp->Expires));
    // Joining from the collected parts puts separators only between them, as in "MAC ...; vendor
    // ...; last seen ...", whichever parts are absent.
    for (const std::string& part : parts)
        ipam.Description += (ipam.Description.empty() ? "" : "; ") + part;
    ipam.Seen = row.Seen;
    return ipam;
}

// The span views the caller's report as a list of one, without copying it.
std::string FormatNetBoxCsv(const TReport& report) {
    return FormatFile({&report, 1}, NetBoxFile);
}

std::string FormatPhpIpamCsv(const TReport& report) {
    return FormatFile({&report, 1}, PhpIpamFile);
}

std::string FormatIpamReport(const TReport& report, TReportFormat format) {
    return FormatIpamReports({&report, 1}, format);
}

std::string FormatIpamReports(std::span<const TReport> reports, TReportFormat format) {
    if (format == TReportFormat::NetBoxCsv)
        return FormatFile(reports, NetBoxFile);
    if (format == TReportFormat::PhpIpamCsv)
        return FormatFile(reports, PhpIpamFile);
    return FormatReports(reports, format);
}
