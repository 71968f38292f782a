#pragma once

#include "scan/ScanReport.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

// A scan handed to an IP address manager: NetBox's IP-address bulk import
// (address,status,dns_name,description,tags) or phpIPAM's address import
// (IP address,Hostname,Description,MAC,Note,Tag).
enum class TIpamStatus { Active, Dhcp, Reserved };

struct TIpamRow {
    std::string Address; // dotted
    TIpamStatus Status = TIpamStatus::Active;
    std::string DnsName; // a name both accept as a host's DNS name; empty when there is none
    std::string Description;
    std::string Mac;
    std::string Seen; // ISO 8601; empty when never seen
};

// What an address is to an IPAM: dhcp where a lease or a pool holds it, reserved where a
// reservation does, else active.
TIpamStatus IpamStatus(const TReportRow& row);

// The row of an address in use or of one a DHCP source knows; none for the others, which an
// IPAM does not hold as addresses.
std::optional<TIpamRow> IpamRow(const TReportRow& row);

// Whether the text is a DNS name as NetBox takes one: labels of letters, digits, '-' and '_',
// dot-separated, a trailing dot allowed; no label begins or ends with '-' (nor could it then be
// taken for a formula).
bool IsIpamDnsName(const std::string& text);

// The file for NetBox's import form: address with the prefix length of the network
// (10.1.2.5/24), status active, dhcp or reserved. CSV fields neutralised as CsvField does.
std::string FormatNetBoxCsv(const TReport& report);
// The file for phpIPAM's import: the address alone, Tag Used, DHCP or Reserved.
std::string FormatPhpIpamCsv(const TReport& report);

// Either of them for NetBoxCsv and PhpIpamCsv, else FormatReport's text.
std::string FormatIpamReport(const TReport& report, TReportFormat format);
// The same of several networks' reports, in their order: one header line, then each one's rows.
std::string FormatIpamReports(std::span<const TReport> reports, TReportFormat format);
