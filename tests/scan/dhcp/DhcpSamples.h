#pragma once

// Lease files as the servers write them, and what a test says of the bindings read from them.
#include "scan/dhcp/DhcpState.h"
#include "scan/dhcp/ServerConfig.h"

#include <string>
#include <vector>

// 2027-01-04 07:10:00 UTC.
constexpr TDhcpTime SampleEnd = 1799046600;

// dnsmasq: a lease, one that never expires without a name, then the DHCPv6 part.
inline const char* const DnsmasqSample =
    "1799046600 02:6c:76:00:00:05 10.77.0.105 host5 01:02:6c:76:00:00:05\n"
    "0 02:6c:76:00:00:06 10.77.0.106 * *\n"
    "duid 00:01:00:01:2d:00:00:00:02:6c:76:00:00:fd\n"
    "1799046600 1234 fd00::5 host5 00:01:00:01\n";

// dhcpd: 105 active, 106 active then freed (the later declaration wins), 107 without end.
inline const char* const IscSample =
    R"(# The format of this file is documented in the dhcpd.leases(5) manual page.
# This lease file was written by isc-dhcp-4.4.3-P1

# authoring-byte-order entry is generated, DO NOT DELETE
authoring-byte-order little-endian;

server-duid "\000\001\000\001-\3227\216\002lv\000\000\375";

lease 10.77.0.105 {
  starts 1 2027/01/04 07:00:00;
  ends 1 2027/01/04 07:10:00;
  cltt 1 2027/01/04 07:00:00;
  binding state active;
  next binding state free;
  rewind binding state free;
  hardware ethernet 02:6c:76:00:00:05;
  uid "\001\002lv\000\000\005";
  set vendor-class-identifier = "a;b{";
  client-hostname "host\"5";
}
lease 10.77.0.106 {
  starts 1 2027/01/04 07:00:00;
  ends 1 2027/01/04 07:10:00;
  binding state active;
  hardware ethernet 02:6c:76:00:00:06;
}
lease 10.77.0.107 {
  starts 1 2027/01/04 07:00:00;
  ends never;
  binding state active;
  hardware ethernet 02:6c:76:00:00:07;
  on expiry { set x = "y"; }
}
lease 10.77.0.106 {
  starts 1 2027/01/04 07:00:00;
  ends 1 2027/01/04 07:05:00;
  tstp 1 2027/01/04 07:05:00;
  binding state free;
  hardware ethernet 02:6c:76:00:00:06;
}
)";

// Kea's memfile: 105 leased, 106 leased then released (state 3), 107 forever, with a comma in
// its name.
inline const char* const KeaSample =
    "address,hwaddr,client_id,valid_lifetime,expire,subnet_id,fqdn_fwd,fqdn_rev,hostname,state,"
    "user_context\n"
    "10.77.0.105,02:6c:76:00:00:05,01:02:6c:76:00:00:05,600,1799046600,1,0,0,host5,0,\n"
    "10.77.0.106,02:6c:76:00:00:06,,600,1799046600,1,0,0,,0,\n"
    "10.77.0.107,02:6c:76:00:00:07,,4294967295,1799046000,1,0,0,a&#x2cb,0,\n"
    "10.77.0.106,02:6c:76:00:00:06,,600,1799046300,1,0,0,,3,\n";

std::string Dotted(std::uint32_t address);
// The leases in words, one a line: "ADDRESS MAC NAME until SECONDS" ("-" none, "never").
std::string LeaseSummary(const std::vector<TDhcpLease>& leases);
// "pool FIRST-LAST" lines, then "host ADDRESS MAC NAME" lines.
std::string ConfigSummary(const TDhcpConfig& config);
