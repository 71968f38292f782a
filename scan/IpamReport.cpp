#include "scan/IpamReport.h"

#include <algorithm>

namespace {

std::string CsvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i > 0 ? "," : "") + CsvField(fields[i]);
    return line + "\r\n";
}

std::vector<TIpamRow> Rows(const TReport& report) {
    std::vector<TIpamRow> rows;
    for (const TReportRow& row : report.Rows)
        if (auto ipam = IpamRow(row))
            rows.push_back(std::move(*ipam));
    return rows;
}

} // namespace

bool IsIpamDnsName(const std::string& text) {
    std::string_view rest = text;
    if (rest.ends_with('.'))
        rest.remove_suffix(1);
    if (rest.empty())
        return false;
    for (;;) {
        const std::size_t dot = rest.find('.');
        const std::string_view label = rest.substr(0, dot);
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
    if (row.State != "in-use")
        return std::nullopt;
    TIpamRow ipam{row.Address, TIpamStatus::Active};
    // A name that is the address itself says nothing; one with blanks (a UPnP friendly name)
    // is no DNS name and goes into the description.
    const bool named = !row.Name.empty() && row.Source != "address";
    if (named && IsIpamDnsName(row.Name))
        ipam.DnsName = row.Name;
    std::vector<std::string> parts;
    if (named && ipam.DnsName.empty())
        parts.push_back("name " + row.Name + " (" + row.Source + ")");
    if (!row.Mac.empty())
        parts.push_back("MAC " + row.Mac);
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
    for (const std::string& part : parts)
        ipam.Description += (ipam.Description.empty() ? "" : "; ") + part;
    ipam.Mac = row.Mac;
    ipam.Seen = row.Seen;
    return ipam;
}

std::string FormatNetBoxCsv(const TReport& report) {
    static const char* const Statuses[] = {"active", "dhcp", "reserved"};
    std::string text = "address,status,dns_name,description,tags\r\n";
    for (const TIpamRow& row : Rows(report))
        text += CsvLine({row.Address + "/" + std::to_string(report.PrefixLength),
                         Statuses[static_cast<int>(row.Status)], row.DnsName, row.Description, ""});
    return text;
}

std::string FormatPhpIpamCsv(const TReport& report) {
    static const char* const Tags[] = {"Used", "DHCP", "Reserved"};
    std::string text = "IP address,Hostname,Description,MAC,Note,Tag\r\n";
    for (const TIpamRow& row : Rows(report))
        text += CsvLine({row.Address, row.DnsName, row.Description, row.Mac,
                         row.Seen.empty() ? "" : "last seen " + row.Seen,
                         Tags[static_cast<int>(row.Status)]});
    return text;
}

std::string FormatIpamReport(const TReport& report, TReportFormat format) {
    if (format == TReportFormat::NetBoxCsv)
        return FormatNetBoxCsv(report);
    if (format == TReportFormat::PhpIpamCsv)
        return FormatPhpIpamCsv(report);
    return FormatReport(report, format);
}
