#pragma once

// The lease files of the DHCP servers people run on Debian, each read from its text into the
// bindings it holds (expired ones too: whether a binding is still a lease depends on the time
// it is asked about). Damaged or truncated text is refused as a whole, never half read.
#include "platform/base/Result.h"
#include "scan/dhcp/DhcpState.h"

#include <optional>
#include <string_view>
#include <vector>

enum class TLeaseFormat { Dnsmasq, IscDhcpd, KeaCsv };

// Which server wrote text; none when it is none of them. Empty text is a dnsmasq file (the
// server writes nothing while it has no lease).
std::optional<TLeaseFormat> RecogniseLeaseFormat(std::string_view text);

// The format recognised from the text, then read.
TResult<std::vector<TDhcpLease>> ParseLeaseFile(std::string_view text);

// dnsmasq: one line per lease, "EXPIRY MAC ADDRESS NAME CLIENT-ID"; EXPIRY 0 never expires, a
// NAME of "*" is none. The DHCPv6 leases after the "duid" line are not read.
TResult<std::vector<TDhcpLease>> ParseDnsmasqLeases(std::string_view text);
// ISC dhcpd's dhcpd.leases: a log of lease declarations where the last one of an address wins;
// only an active binding is a lease.
TResult<std::vector<TDhcpLease>> ParseIscLeases(std::string_view text);
// Kea's memfile (lease4 CSV, with its header): appended rows, the last one of an address wins;
// only the default state (0) with a lifetime is a lease.
TResult<std::vector<TDhcpLease>> ParseKeaLeases(std::string_view text);
