/*
 * Turns the arguments of lumvex-scan into a TScanCommand, or into a TRefusal that says why not.
 * The work has two steps that must run in this order: ParseScanCommandLine judges the words alone,
 * without asking the system anything, and ValidateScanCommand then takes that command, settles a
 * scan's targets and interfaces with the system's answers and may still refuse it. The parser
 * looks up each option in one table, collects values and plain addresses in a single pass, and
 * checks which options fit together after that pass, so their order on the line does not decide
 * what is allowed. Refusals are returned as values and nothing is printed here; RefusalText makes
 * the message from one.
 */
#include "LumvexScanCommandLine.h"

#include "platform/net/LocalAddress.h"
#include "platform/net/NetInterfaces.h"
#include "scan/AddressFormat.h"

#include <algorithm>
#include <bitset>
#include <iterator>
#include <string_view>

// The limits and format names in this text are typed in by hand, not taken from the parser. A
// change to a bound such as the 3600 seconds of --wait, to the formats or to the Known table has
// to be made here as well.
const char* const ScanUsage =
    "usage: lumvex-scan [--all] [--no-names] [--format tsv|csv|json|netbox-csv|phpipam-csv]\n"
    "                   [--interface IFACE] [--rate N[/Ws]] [--metrics-file PATH]\n"
    "                   [--dhcp-leases FILE] [--dhcp-config FILE] [--kea-socket PATH]\n"
    "                   [TARGET...]\n"
    "       lumvex-scan --suggest [N] [--no-names] [--interface IFACE] [--rate N[/Ws]]\n"
    "                             [--metrics-file PATH] [--dhcp-leases FILE]\n"
    "                             [--dhcp-config FILE] [--kea-socket PATH] [TARGET...]\n"
    "       lumvex-scan --watch [--interval SECONDS] [--format tsv|json] [--syslog] [--no-names]\n"
    "                           [--interface IFACE] [--rate N[/Ws]] [--metrics-file PATH]\n"
    "                           [--metrics-listen ADDRESS:PORT] [--journal] [--exec PROGRAM]\n"
    "                           [--test-event] [--watch-list FILE] [TARGET...]\n"
    "       lumvex-scan --check [--dhcp-leases FILE] [--dhcp-config FILE] [--kea-socket PATH]\n"
    "                           ADDRESS\n"
    "       lumvex-scan --history [ADDRESS]\n"
    "       lumvex-scan --dhcp-servers [--interface IFACE]\n"
    "       lumvex-scan --wake MAC|ADDRESS [--interface IFACE] [--wait SECONDS]\n"
    "       lumvex-scan --help | --version\n"
    "TARGET is ADDRESS[/LEN][@IFACE]: the network of ADDRESS (LEN 16 to 30, default 24) on\n"
    "IFACE (default: --interface, else the interface whose subnet holds ADDRESS); without one,\n"
    "the local address's /24. Probes every host of each TARGET with ARP, all TARGETs at once,\n"
    "and prints ADDRESS<TAB>STATE<TAB>MAC<TAB>NAME<TAB>SOURCE per address, each network after\n"
    "the other in the order given, ascending; SOURCE: dns, mdns, upnp, dhcp, netbios or address\n"
    "(no name found). Two TARGETs may not overlap on one interface; one network on two may.\n"
    "  --all        also list free addresses\n"
    "  --no-names   skip the host-name lookups\n"
    "  --format     tsv adds VENDOR, SEEN, FLAGS, DHCP (pool, leased, reserved), LEASE (its\n"
    "               expiry), IPV6, KIND and EVIDENCE; csv the same with a header; json one\n"
    "               object per network, each on a new line; netbox-csv and phpipam-csv the\n"
    "               addresses in use (with --all also those DHCP holds) for those IPAMs' imports\n"
    "  --interface  scan the directly connected subnet of IFACE (TARGETs without @IFACE;\n"
    "               --check: the link of ADDRESS6)\n"
    "  --rate       at most N ARP requests in any W seconds (default 1) over the whole run,\n"
    "               e.g. 12 or 30/5s on managed switches\n"
    "  --check      probe one address as before assigning it: exit 0 free, 3 in use, 4 free on\n"
    "               the wire but a DHCP server's (reserved, leased or in its pool; the reason\n"
    "               follows the address's line); an IPv6 ADDRESS6 gets a duplicate-address\n"
    "               probe instead: exit 0 free, 3 in use\n"
    "  --suggest    after the scan, print N (default 1) addresses to assign statically, best\n"
    "               first, ADDRESS<TAB>REASON: free, in no DHCP pool, lease or reservation,\n"
    "               never seen in use before those last seen longest ago; exit 1 for none\n"
    "  --history    what the history of past scans holds (for one address)\n"
    "  --dhcp-servers  send one DHCPDISCOVER (never a REQUEST), list every server that offers\n"
    "               within 4 s: exit 0 one, 3 more than one (a rogue server), 1 none\n"
    "  --wake       send a Wake-on-LAN magic packet to MAC (or ADDRESS's last MAC in the\n"
    "               history) and wait until it answers: exit 0 awake, 1 not\n"
    "  --wait       --wake: wait up to SECONDS, 1 to 3600 (default 60)\n"
    "  --watch      after the scan, listen to ARP and print one line per event (new, changed,\n"
    "               flip-flop, conflict, gone) until SIGINT or SIGTERM; sends nothing more;\n"
    "               with several TARGETs on each one's interface at once, each event ending\n"
    "               with its network (tsv: a last column; json: \"network\")\n"
    "  --interval   --watch: rescan every SECONDS (paced by --rate), which also finds gone\n"
    "  --syslog     --watch: send each event to the system log as well\n"
    "  --metrics-file  write the figures in Prometheus' text format to PATH after every scan\n"
    "               and event (written, then renamed over it); one TARGET only\n"
    "  --metrics-listen  --watch: serve the same at http://ADDRESS:PORT/metrics\n"
    "  --journal    --watch: send each event to the journal with its fields (also when run\n"
    "               by systemd)\n"
    "  --exec       --watch: run PROGRAM (no shell, no arguments) for each event, its JSON line\n"
    "               on stdin and LUMVEX_EVENT, LUMVEX_ADDRESS, LUMVEX_MAC, LUMVEX_NETWORK set\n"
    "  --test-event --watch: send one test event through every path given and end, no scan\n"
    "  --watch-list --watch: devices (lines MAC [NAME] or ADDRESS [NAME], grace=SECONDS)\n"
    "               said online when heard and offline after the grace (300 s) in silence\n"
    "  --dhcp-leases  a lease file of dnsmasq, ISC dhcpd or Kea\n"
    "  --dhcp-config  a configuration of dnsmasq or ISC dhcpd\n"
    "  --kea-socket   the control socket of Kea's DHCPv4 server\n"
    "               (the DHCP sources of a scan, --suggest and --check)\n"
    "  --help       print this help (also -h)\n"
    "  --version    print the version (also -V)\n"
    "A value may also be joined to its option with '=' (--format=json); '--' ends the options.\n"
    "A scan, --suggest and --check also read the DHCP servers' files at their default\n"
    "places when they can be read:\n"
    "/var/lib/misc/dnsmasq.leases, /var/lib/dhcp/dhcpd.leases, /var/lib/kea/kea-leases4.csv,\n"
    "/etc/dnsmasq.conf, /etc/dhcp/dhcpd.conf, /run/kea/kea4-ctrl-socket.\n"
    "Each option is given once, a repeated one is refused; --dhcp-leases, --dhcp-config and\n"
    "--kea-socket may be given again and again.\n"
    "ADDRESS is dotted decimal: four numbers from 0 to 255 (010 is 10, not octal 8); ADDRESS6\n"
    "is an IPv6 address as inet_pton reads it, without a zone (a link-local one: --interface).\n"
    "Exit status: 0 done, 1 the run failed, of any TARGET (which is named; the others still\n"
    "print), or --check: a DHCP source could not be read, and none says the address is taken,\n"
    "or --suggest: no address qualifies; 2 an address or option refused, or two TARGETs overlap\n"
    "on an interface; 3 in use (--check), or more than one DHCP server (--dhcp-servers); 4 free\n"
    "on the wire, taken by DHCP (--check).\n"
    "See lumvex-scan(1).\n";

// Ends in a newline in both cases, so the caller can write it as it is. The second line appears
// when TryHelp is set, which Unsuitable turns off.
std::string RefusalText(const TRefusal& refusal) {
    return "lumvex-scan: " + refusal.Reason + "\n" +
           (refusal.TryHelp ? "Try 'lumvex-scan --help' for more information.\n" : "");
}

namespace {

// The values count up from 0 without gaps because each one is also a bit position in the parser's
// set of options already given.
enum class TName {
    All,
    NoNames,
    Check,
    History,
    DhcpServers,
    Format,
    Interface,
    Rate,
    Watch,
    Interval,
    Syslog,
    DhcpLeases,
    DhcpConfig,
    KeaSocket,
    MetricsFile,
    MetricsListen,
    Journal,
    Exec,
    TestEvent,
    WatchList,
    Suggest,
    Wake,
    Wait,
    Help,
    Version
};
// Version has to stay the last enumerator: it is number 24, which makes 25 bits. One added after
// it would index past the end of the bitset, which operator[] does not check.
constexpr std::size_t OptionCount = static_cast<std::size_t>(TName::Version) + 1;

// One row per spelling, not per option: --help and -h are two rows with the same Id, so whatever
// is keyed by Id treats them as one option.
struct TKnown {
    std::string_view Name;
    TName Id;
    // True means a value is required. --suggest has false here although it may have one, which
    // ValueOptional adds.
    bool TakesValue;
    bool ScanOnly; // refused with --check and --history, which would ignore it
};

// Names are compared whole, dashes included, so a shortened --form is an unknown option. The order
// of the rows has no effect as long as no name occurs twice.
constexpr TKnown Known[] = {
    {"--all", TName::All, false, true},
    {"--no-names", TName::NoNames, false, true},
    {"--format", TName::Format, true, true},
    // A scan's, a link's (--wake, --dhcp-servers) and an IPv6 check's (a link-local address
    // is on every link): checked below.
    {"--interface", TName::Interface, true, false},
    {"--rate", TName::Rate, true, true},
    {"--check", TName::Check, false, false},
    {"--watch", TName::Watch, false, true},
    {"--interval", TName::Interval, true, true},
    {"--syslog", TName::Syslog, false, true},
    {"--history", TName::History, false, false},
    {"--dhcp-leases", TName::DhcpLeases, true, false},
    {"--dhcp-config", TName::DhcpConfig, true, false},
    {"--kea-socket", TName::KeaSocket, true, false},
    {"--metrics-file", TName::MetricsFile, true, true},
    {"--metrics-listen", TName::MetricsListen, true, true},
    {"--journal", TName::Journal, false, true},
    {"--exec", TName::Exec, true, true},
    {"--test-event", TName::TestEvent, false, true},
    {"--watch-list", TName::WatchList, true, true},
    {"--dhcp-servers", TName::DhcpServers, false, false},
    {"--suggest", TName::Suggest, false, true},
    {"--wake", TName::Wake, true, false},
    {"--wait", TName::Wait, true, false},
    {"--help", TName::Help, false, false},
    {"-h", TName::Help, false, false},
    {"--version", TName::Version, false, false},
    {"-V", TName::Version, false, false},
};

// The DHCP sources of --check add up: each may be given again and again.
bool Repeatable(TName id) {
    return id == TName::DhcpLeases || id == TName::DhcpConfig || id == TName::KeaSocket;
}

// --suggest takes its count when one follows (an address never is digits alone).
bool ValueOptional(TName id) {
    return id == TName::Suggest;
}

// Empty text is not a number here, so an empty argument after --suggest is not swallowed as its
// count but stays in line as an address.
bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A count from the command line: decimal digits only, within bounds.
std::optional<int> ReadCount(const std::string& text, int most) {
    // Nine digits are at most 999999999, which fits an int, and with nothing but digits left
    // std::stoi below has no reason to throw. The length counts leading zeros too: 0000000001 is
    // refused although its value is 1.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    // Only the upper bound is checked, so 0 passes; callers that need at least 1 test for it
    // themselves.
    return value <= most ? std::optional(value) : std::nullopt;
}

// A number of seconds from 1 to most, or the refusal of option's value.
std::variant<int, TRefusal> ReadSeconds(std::string_view option, const std::string& text,
                                        int most) {
    // With most at 3600, the text 3600 is taken, while 3601, 0, -5 and empty text all end in the
    // same refusal, which quotes the text as it was given.
    const auto seconds = ReadCount(text, most);
    if (!seconds || *seconds < 1)
        return TRefusal{std::string(option) + " takes seconds, 1 to " + std::to_string(most) +
                        ", not '" + text + "'"};
    return *seconds;
}

// For an option that is unknown, misused or badly combined. TryHelp keeps the default of its type
// here, whereas Unsuitable sets it to false.
TRefusal Refused(std::string reason) {
    return {std::move(reason)};
}

// An address, or the system, refused: its reason alone, no pointer to --help.
TRefusal Unsuitable(std::string reason) {
    return {std::move(reason), false};
}

// The address of --check and --history: one host of a /24.
std::variant<std::uint32_t, TRefusal> ReadHost(const std::string& text) {
    const auto address = ParseHostAddress(text, TAddressSpelling::DottedDecimal);
    if (!address)
        return Unsuitable(address.Reason());
    const auto hostNo = *address & 0xFF;
    if (hostNo < 1 || hostNo > HostCount)
        return Unsuitable("not a host address of the /24: " + text);
    return *address;
}

// The IPv6 address of --check, as inet_pton reads it, and a unicast one; a zone or a prefix
// is named as what it is.
std::variant<TIPv6Address, TRefusal> ReadHost6(const std::string& text) {
    // The zone and the prefix are looked for before parsing, so that fe80::1%eth0 is answered with
    // its zone %eth0 and the option to use, not with the general "not an IPv6 address".
    if (const std::size_t percent = text.find('%'); percent != std::string::npos)
        return Unsuitable("the zone " + text.substr(percent) + " of " + text +
                          " is not taken: name the link with --interface");
    if (text.find('/') != std::string::npos)
        return Unsuitable("a prefix is no address: " + text);
    const auto address = ParseIPv6(text);
    if (!address)
        return Unsuitable("not an IPv6 address: " + text);
    // Tested before IsHostAddress so that a group gets a reason of its own instead of the broader
    // one below.
    if (IsMulticast(*address))
        return Unsuitable(text + " is a multicast group, not one host's address");
    if (!IsHostAddress(*address))
        return Unsuitable(text + " is no address a host of the link holds");
    return *address;
}

// The option that chose an action other than a scan.
const char* ActionOption(TScanAction action) {
    switch (action) {
    case TScanAction::Check:
        return "--check";
    case TScanAction::History:
        return "--history";
    case TScanAction::Wake:
        return "--wake";
    // The default stands for DhcpServers. Both callers ask after ruling out Scan, so a new action
    // needs its own case here or its messages will speak of --dhcp-servers.
    default:
        break;
    }
    return "--dhcp-servers";
}

// ADDRESS:PORT, the address dotted decimal (the server binds there alone), the port 1 to 65535.
std::optional<TListenAddress> ReadListenAddress(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const auto address = ParseHostAddress(text.substr(0, colon), TAddressSpelling::DottedDecimal);
    const auto port = ReadCount(text.substr(colon + 1), 65535);
    if (!address || !port || *port < 1)
        return std::nullopt;
    return TListenAddress{*address, *port};
}

// Takes a new snapshot at each call, so the answer is that of the moment. A snapshot that fails
// counts as "no such interface".
bool InterfaceExists(const std::string& name) {
    const auto interfaces = TNetInterfaces::Snapshot();
    return interfaces &&
           std::any_of(interfaces->Entries().begin(), interfaces->Entries().end(),
                       [&](const TNetInterface& entry) { return entry.Name == name; });
}

// Takes the address in the number form the parser uses and converts it with ToWire for the lookup.
// No value means that no interface is home to it or that the snapshot failed; the caller cannot
// tell which.
std::optional<std::string> HomeInterfaceOf(std::uint32_t address) {
    const auto interfaces = TNetInterfaces::Snapshot();
    // This points into the snapshot, which ends with the function, so the name is returned as a
    // string of its own and not the entry.
    const TNetInterface* home = interfaces ? interfaces->HomeOf(ToWire(address)) : nullptr;
    return home ? std::optional(home->Name) : std::nullopt;
}

} // namespace

// Reads from args[0] on, so the caller must leave out the program's name, which would otherwise
// count as an address. The first problem met ends the parse, and where a line has several, the
// order of the checks decides which one is reported.
std::variant<TScanCommand, TRefusal> ParseScanCommandLine(std::span<const char* const> args) {
    TScanCommand command;
    std::vector<std::string> addresses;         // an empty one given is refused, not the default
    std::optional<std::string_view> scanOnly;   // the first scan option given, as it was spelt
    std::optional<std::string_view> notForLink; // the same but --interface, which names the link
    // Records that --wait was given. WaitSeconds alone could not show it, since 60 typed by the
    // user and a default of 60 look the same; interval below does the same for --interval.
    bool wait = false;
    std::string formatName; // as given: --watch reads it its own way
    bool interval = false;
    bool optionsEnded = false;
    // The first DHCP source given, as it was spelt.
    std::optional<std::string_view> dhcpOption;
    // One bit per option, not per spelling, set as options are met, to catch a repeated one.
    std::bitset<OptionCount> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" goes with the addresses, and after "--" so does everything, even words that
        // start with a dash.
        if (optionsEnded || !arg.starts_with('-') || arg == "-") {
            addresses.emplace_back(arg); // an empty one too: it is refused as no address
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only the first '=' splits, and only in options with two dashes: --exec=/opt/a=b has the
        // value /opt/a=b, while -h=1 is looked up whole and is unknown. Without '=' the position
        // is npos, and substr then gives the whole argument as the name.
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        const std::string_view name = arg.substr(0, equals);
        const auto known = std::find_if(std::begin(Known), std::end(Known),
                                        [&](const TKnown& entry) { return entry.Name == name; });
        if (known == std::end(Known))
            return Refused("unknown option '" + std::string(name) + "'");
        // A second value would silently replace the first: whichever was meant, refuse both.
        if (given[static_cast<std::size_t>(known->Id)] && !Repeatable(known->Id))
            return Refused("option '" + std::string(name) + "' is given more than once");
        given[static_cast<std::size_t>(known->Id)] = true;
        std::string value;
        // A joined value counts as given even when it is empty: --interface= does not reach for
        // the next argument but arrives as an empty value, which the option's own case refuses.
        // --all=1 is refused right here.
        if (equals != std::string_view::npos) {
            if (!known->TakesValue && !ValueOptional(known->Id))
                return Refused("option '" + std::string(name) + "' takes no value");
            value = arg.substr(equals + 1);
        } else if (known->TakesValue) {
            if (i + 1 == args.size())
                return Refused("option '" + std::string(name) + "' needs a value");
            // The next argument is taken whatever it looks like, so --exec --journal makes
            // "--journal" the program. Moving i on keeps the loop from reading the value again as
            // an argument.
            value = args[++i];
        } else if (ValueOptional(known->Id) && i + 1 < args.size() && AllDigits(args[i + 1])) {
            value = args[++i];
        }
        // Keeps the first one, so that a later refusal names the earliest scan option on the line,
        // in the spelling the user gave it.
        if (known->ScanOnly && !scanOnly)
            scanOnly = name;
        if (known->ScanOnly && known->Id != TName::Interface && !notForLink)
            notForLink = name;
        switch (known->Id) {
        case TName::All:
            command.All = true;
            break;
        case TName::NoNames:
            command.Names = false;
            break;
        case TName::Check:
        case TName::History:
        case TName::DhcpServers:
        case TName::Wake: {
            const TScanAction action = known->Id == TName::Check         ? TScanAction::Check
                                       : known->Id == TName::History     ? TScanAction::History
                                       : known->Id == TName::DhcpServers ? TScanAction::DhcpServers
                                                                         : TScanAction::Wake;
            // Scan means that no action option has been met yet. --check --history gets here with
            // Check already set and is refused with both names; the same action given twice has
            // been refused before the switch.
            if (command.Action != TScanAction::Scan && command.Action != action)
                return Refused(std::string(ActionOption(command.Action)) + " and " +
                               std::string(name) + " do not go together");
            command.Action = action;
            // These three have no value of their own. Their address, if any, is among the plain
            // arguments and is read after the loop, once it is known whether there is one too
            // many.
            if (action != TScanAction::Wake)
                break;
            // The MAC is tried first. Text that is no MAC, or a MAC that IsDeviceMac turns down,
            // goes on to ReadHost, so a --wake that is accepted sets exactly one of WakeMac and
            // Host.
            if (const auto mac = ParseMac(Trim(value)); mac && IsDeviceMac(*mac)) {
                command.WakeMac = mac;
                break;
            }
            // ReadHost's own reason is dropped on purpose of the message: it would speak of an
            // address alone, while the value may also have been meant as a MAC.
            auto host = ReadHost(Trim(value));
            if (std::holds_alternative<TRefusal>(host))
                return Refused("--wake takes a device's MAC (aa:bb:cc:dd:ee:ff) or an ADDRESS, "
                               "not '" +
                               value + "'");
            command.Host = std::get<std::uint32_t>(host);
            break;
        }
        case TName::Wait:
        case TName::Interval: {
            // Both options share the reading and differ in their limit, 3600 for --wait and 86400
            // for --interval, and in the field and the flag they set.
            const bool isWait = known->Id == TName::Wait;
            const auto seconds = ReadSeconds(name, value, isWait ? 3600 : 86400);
            if (const auto* refusal = std::get_if<TRefusal>(&seconds))
                return *refusal;
            (isWait ? command.WaitSeconds : command.IntervalSeconds) = std::get<int>(seconds);
            (isWait ? wait : interval) = true;
            break;
        }
        case TName::Format:
            // Kept as text because --watch may come later on the line. --format csv --watch passes
            // here, since csv is a report format, and is refused after the loop, where
            // ParseWatchFormat reads the name again.
            formatName = value;
            if (!ParseReportFormat(value))
                return Refused("--format takes tsv, csv, json, netbox-csv or phpipam-csv, not '" +
                               value + "'");
            command.Format = *ParseReportFormat(value);
            break;
        case TName::Interface:
            if (value.empty())
                return Refused("--interface needs an interface name");
            command.Interface = value;
            break;
        case TName::Rate:
            if (!ParseProbeRate(value))
                return Refused("--rate takes N or N/Ws (N requests 0 to 1000000, W seconds 1 to "
                               "3600), not '" +
                               value + "'");
            command.Rate = *ParseProbeRate(value);
            break;
        case TName::Watch:
            command.Watch = true;
            break;
        case TName::Syslog:
            command.Syslog = true;
            break;
        case TName::DhcpLeases:
        case TName::DhcpConfig:
        case TName::KeaSocket: {
            if (value.empty())
                return Refused(std::string(name) + " needs a " +
                               (known->Id == TName::KeaSocket ? "socket's path" : "file"));
            // A reference to the list that fits the option, so repeated options add to it in the
            // order given instead of replacing what is there.
            auto& paths = known->Id == TName::DhcpLeases   ? command.Dhcp.LeaseFiles
                          : known->Id == TName::DhcpConfig ? command.Dhcp.ConfigFiles
                                                           : command.Dhcp.KeaSockets;
            paths.push_back(value);
            // value_or keeps the name already stored, so the first DHCP option is the one a later
            // refusal names.
            dhcpOption = dhcpOption.value_or(name);
            break;
        }
        case TName::MetricsFile:
            if (value.empty())
                return Refused("--metrics-file needs a file name");
            command.MetricsFile = value;
            break;
        case TName::MetricsListen:
            command.MetricsListen = ReadListenAddress(value);
            if (!command.MetricsListen)
                return Refused("--metrics-listen takes ADDRESS:PORT (127.0.0.1:9105), not '" +
                               value + "'");
            break;
        case TName::Journal:
            command.Journal = true;
            break;
        case TName::Exec:
            // The program alone is run, without a shell: a path, not a command line.
            if (value.empty())
                return Refused("--exec needs a program's path");
            command.Exec = value;
            break;
        case TName::TestEvent:
            command.TestEvent = true;
            break;
        case TName::WatchList:
            if (value.empty())
                return Refused("--watch-list needs a file");
            command.WatchList = value;
            break;
        case TName::Suggest:
            // A bare --suggest means one address. --suggest= has an empty value too, but its '='
            // sends it to ReadCount, which refuses empty text; 0 comes through ReadCount and is
            // caught by the next test. Action stays Scan, because --suggest, like --watch, is a
            // way of scanning and not an action.
            command.Suggest = value.empty() && equals == std::string_view::npos
                                  ? std::optional(1)
                                  : ReadCount(value, 65534);
            if (!command.Suggest || *command.Suggest < 1)
                return Refused("--suggest takes a count, 1 to 65534, not '" + value + "'");
            break;
        case TName::Help:
            // Returns at once with a new command, dropping what was collected, so nothing after
            // --help is looked at and --check --help prints the help. A mistake earlier on the
            // line has already been refused by then. --version works the same way.
            return TScanCommand{.Action = TScanAction::Help};
        case TName::Version:
            return TScanCommand{.Action = TScanAction::Version};
        }
    }
    // From here on the whole line is known, so these checks can compare options whichever came
    // first.
    const bool scan = command.Action == TScanAction::Scan;
    const bool wake = command.Action == TScanAction::Wake;
    if (wait && !wake)
        return Refused("--wait is for --wake");
    // Settled entirely in this block: --interface is the one companion that gets through. The
    // checks further down can therefore leave this action out of account.
    if (command.Action == TScanAction::DhcpServers) {
        if (dhcpOption)
            return Refused(std::string(*dhcpOption) + " is for a scan, --suggest or --check");
        if (notForLink)
            return Refused(std::string(*notForLink) +
                           " is for a scan; --dhcp-servers does not use it");
        if (!addresses.empty())
            return Refused("--dhcp-servers takes no ADDRESS; --interface names the link");
        return command;
    }
    if (const auto refused = wake ? notForLink : scanOnly; !scan && refused)
        return Refused(std::string(*refused) + " is for a scan; " + ActionOption(command.Action) +
                       " does not use it");
    if (wake && !addresses.empty())
        return Refused("--wake takes its MAC or ADDRESS as its value, not also '" +
                       addresses.front() + "'");
    // A watch is refused as well, although its Action is Scan, so the DHCP sources remain for a
    // plain scan, --suggest and --check.
    if (dhcpOption && (command.Action == TScanAction::History || wake || command.Watch))
        return Refused(std::string(*dhcpOption) + " is for a scan, --suggest or --check");
    // --history has no such test: without an address it covers the whole history.
    if (command.Action == TScanAction::Check && addresses.empty())
        return Refused("--check needs an ADDRESS");
    // Concerns --check and --history; --wake and --dhcp-servers have turned away plain addresses
    // above.
    if (!scan && addresses.size() > 1)
        return Refused("one ADDRESS only, not also '" + addresses[1] + "'");
    // Their figures are those of one network.
    if (addresses.size() > 1 && (!command.MetricsFile.empty() || command.MetricsListen))
        return Refused(std::string(command.MetricsListen ? "--metrics-listen" : "--metrics-file") +
                       " is for one network, not " + std::to_string(addresses.size()));
    if (!command.Watch) {
        // The refusal names the first match in the order of this list, not in that of the command
        // line. --metrics-file is not in it because a plain scan may write that file too.
        const std::pair<bool, const char*> watchOnly[] = {
            {interval, "--interval"},
            {command.Syslog, "--syslog"},
            {!!command.MetricsListen, "--metrics-listen"},
            {command.Journal, "--journal"},
            {!command.Exec.empty(), "--exec"},
            {command.TestEvent, "--test-event"},
            {!command.WatchList.empty(), "--watch-list"}};
        for (const auto& [isGiven, option] : watchOnly)
            if (isGiven)
                return Refused(std::string(option) + " is for --watch");
    }
    if (command.Watch && command.All)
        return Refused("--all is for a scan's list; --watch prints events");
    // Says which of the three is in the way, --watch before --all before --format. A non-empty
    // formatName is how a --format on the line is noticed.
    if (command.Suggest && (command.Watch || command.All || !formatName.empty()))
        return Refused(std::string(command.Watch ? "--watch"
                                   : command.All ? "--all"
                                                 : "--format") +
                       " does not go with --suggest, which prints its own lines");
    if (command.Watch && !formatName.empty()) {
        const auto watchFormat = ParseWatchFormat(formatName);
        if (!watchFormat)
            return Refused("--watch prints tsv or json, not '" + formatName + "'");
        command.WatchFormat = *watchFormat;
    }
    // Stays empty when no address was given, as front() on an empty vector is undefined.
    const std::string text = addresses.empty() ? std::string() : Trim(addresses.front());
    // A colon cannot occur in a dotted decimal address, so it is enough to choose the IPv6 path.
    // Only --check has one; --history with a colon in its address goes on to ReadHost.
    const bool ipv6 = command.Action == TScanAction::Check && text.find(':') != std::string::npos;
    // Reached with --interface by --check of an IPv4 address and by --history, with or without an
    // address; both refuse it.
    if (!scan && !wake && !ipv6 && !command.Interface.empty())
        return Refused(command.Action == TScanAction::Check
                           ? "--interface is for a scan; --check does not use it for an IPv4 "
                             "address"
                           : "--interface is for a scan; --history does not use it");
    if (ipv6) {
        auto host = ReadHost6(text);
        if (const auto* refusal = std::get_if<TRefusal>(&host))
            return *refusal;
        if (!command.Dhcp.LeaseFiles.empty() || !command.Dhcp.ConfigFiles.empty() ||
            !command.Dhcp.KeaSockets.empty())
            return Refused("the DHCP sources are for the check of an IPv4 address");
        // Host6 is filled and Host is left alone, which is how the two kinds of check differ in
        // the result.
        command.Host6 = std::get<TIPv6Address>(host);
        return command;
    }
    // --history without an address and --wake do not enter here; they have no addresses left, so
    // the loop below adds nothing for them.
    if (!scan && !addresses.empty()) {
        auto host = ReadHost(text);
        if (const auto* refusal = std::get_if<TRefusal>(&host))
            return *refusal;
        command.Host = std::get<std::uint32_t>(host);
        return command;
    }
    // The targets keep the order of the line. Whether two overlap is not decided here, as that
    // depends on their interfaces, which ValidateScanCommand finds out.
    for (const std::string& address : addresses) {
        auto target = ParseNetworkTarget(Trim(address), TAddressSpelling::DottedDecimal);
        if (!target)
            return Unsuitable(target.Reason());
        command.Targets.push_back(std::move(*target));
    }
    return command;
}

// Filled by position, so the order must match the members of TScanCommandSystem.
// ValidateScanCommand reaches the system through these three alone and works with any other set of
// them.
TScanCommandSystem ScanCommandSystem() {
    return {LocalIPv4Address, InterfaceExists, HomeInterfaceOf};
}

// Changes the command in place: it adds the default target and fills in interfaces. No value means
// accepted; after a refusal the command may be partly filled in and is not meant to be run.
std::optional<TRefusal> ValidateScanCommand(TScanCommand& command,
                                            const TScanCommandSystem& system) {
    if (command.Action == TScanAction::DhcpServers && !command.Interface.empty() &&
        !system.InterfaceExists(command.Interface))
        return Unsuitable("no IPv4 interface is called " + command.Interface);
    // The other actions have no targets to complete, so they are accepted at this point.
    if (command.Action != TScanAction::Scan)
        return std::nullopt;
    // No TARGET given: the local address stands in for it. The interface is left empty, so the
    // loop below treats this target like one typed without @IFACE and gives it the name from
    // --interface, if there is one.
    if (command.Targets.empty()) {
        const auto local = system.LocalAddress();
        if (!local)
            return Unsuitable("the local address is unknown; give an address");
        auto target = ParseScanTarget(Trim(*local), TAddressSpelling::DottedDecimal);
        if (!target)
            return Unsuitable(target.Reason());
        command.Targets.push_back({std::move(*target), {}});
    }
    // Checked once before the loop, which can then copy the name into targets without asking
    // again.
    if (!command.Interface.empty() && !system.InterfaceExists(command.Interface))
        return Unsuitable("no IPv4 interface is called " + command.Interface);
    for (TNetworkTarget& target : command.Targets) {
        if (target.Interface.empty())
            target.Interface = command.Interface;
        else if (!system.InterfaceExists(target.Interface))
            return Unsuitable("no IPv4 interface is called " + target.Interface);
    }
    // Where a target names no interface its run takes the one its address belongs to, else
    // the one that holds its first host (a network's own address belongs to none); those that
    // no interface holds fail in their runs, and count as one link here.
    std::vector<std::string> interfaces;
    // Adds one entry per target, in the same order, so that interfaces[i] belongs to Targets[i];
    // the overlap test and its message both rely on that.
    for (const TNetworkTarget& target : command.Targets) {
        auto home = system.HomeInterfaceOf(target.Network.Anchor());
        if (!home)
            home = system.HomeInterfaceOf(target.Network.HostAt(0));
        // The interface found here serves the comparison and is not written back: a target without
        // a named interface still has an empty one when the command is run.
        interfaces.push_back(!target.Interface.empty() ? target.Interface : home.value_or(""));
    }
    if (const auto overlap = FirstOverlap(command.Targets, interfaces)) {
        const auto [first, second] = *overlap;
        return Unsuitable(command.Targets[first].Network.Text() + " and " +
                          command.Targets[second].Network.Text() + " overlap" +
                          (interfaces[first].empty() ? "" : " on " + interfaces[first]) +
                          ": each address once per interface");
    }
    return std::nullopt;
}
