#pragma once

// lumvex-scan's command line, in two steps before the run: read into a typed command (pure: it
// needs neither the system nor a network), then checked against the system.
#include "platform/base/MacAddress.h"
#include "platform/net/IPv6Address.h"
#include "platform/net/ProbeRate.h"
#include "scan/NetworkTarget.h"
#include "scan/ScanReport.h"
#include "scan/WatchReport.h"
#include "scan/dhcp/DhcpSources.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

enum class TScanAction { Scan, Check, History, Help, Version, DhcpServers, Wake };

// Where --metrics-listen serves: one IPv4 address of this machine and a port.
struct TListenAddress {
    std::uint32_t Address = 0; // host byte order
    int Port = 0;
};

struct TScanCommand {
    TScanAction Action = TScanAction::Scan;
    bool All = false;
    bool Names = true;
    TReportFormat Format = TReportFormat::Plain;
    std::string Interface; // empty: the one each target is on; else the one of every target
    TProbeRate Rate;       // unpaced unless given
    bool Watch = false;
    TWatchFormat WatchFormat = TWatchFormat::Tsv;
    int IntervalSeconds = 0; // --watch: 0 sends nothing after the first scan
    bool Syslog = false;
    std::string MetricsFile;                     // empty: none
    std::optional<TListenAddress> MetricsListen; // --watch only
    bool Journal = false;   // --watch: the events to the journal (also when under systemd)
    std::string Exec;       // --watch: the program each event runs; empty: none
    bool TestEvent = false; // --watch: one test event through every path, then the end
    std::string WatchList;  // --watch: the devices' file (online, offline); empty: none
    // Scan: how many addresses to suggest for static use instead of the list; none: the list.
    std::optional<int> Suggest;
    // Scan: the networks in the order given, each with the interface asked for it (--interface
    // for those without one, once checked); none until checked when no address was given (the
    // local address's /24 then).
    std::vector<TNetworkTarget> Targets;
    // Check, History, Wake: the address; History without one: every network; Wake without
    // one: the MAC.
    std::optional<std::uint32_t> Host;
    // Check of an IPv6 address (a duplicate-address probe) instead of Host.
    std::optional<TIPv6Address> Host6;
    std::optional<TMacAddress> WakeMac;
    int WaitSeconds = 60; // Wake: how long it waits for the answer
    // Scan (not --watch) and Check: the DHCP sources named (--dhcp-leases, --dhcp-config,
    // --kea-socket), each as often as given, besides the default ones.
    TDhcpSourcePaths Dhcp;
};

// A command line refused: the reason (said after "lumvex-scan: ") and the exit status.
struct TRefusal {
    std::string Reason;
    // An option's spelling or combination: pointed to --help; an address or the system: not.
    bool TryHelp = true;
    int ExitStatus = 2;
};

// What a refusal prints on stderr.
std::string RefusalText(const TRefusal& refusal);

extern const char* const ScanUsage;

// The arguments after the program's name. A refusal names the first thing refused, options
// before the address; --help and --version end the reading where they stand.
std::variant<TScanCommand, TRefusal> ParseScanCommandLine(std::span<const char* const> args);

// What the checks ask of the system.
struct TScanCommandSystem {
    std::function<std::optional<std::string>()> LocalAddress;
    std::function<bool(const std::string&)> InterfaceExists;
    // The interface an address (host byte order) belongs to, as a run without one asked picks
    // it; none when no interface does.
    std::function<std::optional<std::string>(std::uint32_t)> HomeInterfaceOf;
};
TScanCommandSystem ScanCommandSystem(); // this machine's

// Fills in the target of a scan given no address and the interface of every target that names
// none; the refusal when the system does not allow the command, or when two targets overlap on
// one interface.
std::optional<TRefusal> ValidateScanCommand(TScanCommand& command,
                                            const TScanCommandSystem& system);
