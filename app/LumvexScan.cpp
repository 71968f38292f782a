// lumvex-scan: the scan engine from a terminal.
#include "LumvexScanWatch.h"
#include "platform/net/AddressCheck.h"
#include "platform/net/LocalAddress.h"
#include "platform/net/MacText.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/NetRawCapability.h"
#include "platform/system/Process.h"
#include "platform/system/Workers.h"
#include "scan/AddressFormat.h"
#include "scan/HostNotes.h"
#include "scan/MacVendor.h"
#include "scan/NameText.h"
#include "scan/ScanReport.h"
#include "scan/ScanSession.h"

#include <QCoreApplication>

#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

enum class TAction { Scan, Check, History };

struct TOptions {
    TAction Action = TAction::Scan;
    bool All = false;
    bool Names = true;
    TReportFormat Format = TReportFormat::Plain;
    std::optional<std::string> Address; // an empty one given is refused, not the default
    std::string Interface;
    int Rate = 0;
    bool Watch = false;
    std::optional<int> Interval; // --watch: seconds between rescans
    bool Syslog = false;
    std::string FormatName; // as given: --watch reads it its own way
};

const char* Usage =
    "usage: lumvex-scan [--all] [--no-names] [--format tsv|csv|json] [--interface IFACE]\n"
    "                   [--rate PPS] [ADDRESS[/LEN]]\n"
    "       lumvex-scan --watch [--interval SECONDS] [--format tsv|json] [--syslog] [ADDRESS]\n"
    "       lumvex-scan --check ADDRESS\n"
    "       lumvex-scan --history [ADDRESS]\n"
    "       lumvex-scan --help | --version\n"
    "Probes every host of ADDRESS's network with ARP (default: the local address; LEN 16 to 30,\n"
    "default 24) and prints ADDRESS<TAB>STATE<TAB>MAC<TAB>NAME<TAB>SOURCE per address,\n"
    "ascending; SOURCE: dns, mdns, upnp, netbios or address (no name found).\n"
    "  --all        also list free addresses\n"
    "  --no-names   skip the host-name lookups\n"
    "  --format     tsv adds VENDOR, SEEN and FLAGS; csv the same with a header; json\n"
    "  --interface  scan the directly connected subnet of IFACE\n"
    "  --rate       at most PPS ARP requests in any one second (12 on managed switches)\n"
    "  --check      probe one address as before assigning it: exit 0 free, 3 in use\n"
    "  --history    what the history of past scans holds (for one address)\n"
    "  --watch      after the scan, listen to ARP and print one line per event (new, changed,\n"
    "               flip-flop, conflict, gone) until SIGINT or SIGTERM; sends nothing more\n"
    "  --interval   --watch: rescan every SECONDS (paced by --rate), which also finds gone\n"
    "  --syslog     --watch: send each event to the system log as well\n"
    "  --help       print this help\n"
    "  --version    print the version\n"
    "A value may also be joined to its option with '=' (--format=json); '--' ends the options.\n"
    "Exit status: 0 done, 1 the run failed, 2 an address or option refused, 3 in use (--check).\n"
    "See lumvex-scan(1).\n";

std::unique_ptr<TScanHistory> OpenHistory() {
    auto open = TScanHistory::Open(DefaultHistoryPath());
    if (!open) {
        std::fprintf(stderr, "lumvex-scan: no history: %s\n", open.Reason().c_str());
        return nullptr;
    }
    if (!open->Warning.empty())
        std::fprintf(stderr, "lumvex-scan: %s\n", open->Warning.c_str());
    return std::move(open->History);
}

// Every recorded network of this /24 (one per gateway it was seen behind).
TResult<std::vector<TNetworkMemory>> RecallBlock(TScanHistory& history, const TBlock24& block) {
    auto keys = history.Networks();
    if (!keys)
        return keys.Err();
    std::vector<TNetworkMemory> found;
    for (const std::string& key : *keys) {
        if (!key.starts_with(block.Text()))
            continue;
        auto memory = history.Recall(key);
        if (!memory)
            return memory.Err();
        found.push_back(std::move(*memory));
    }
    return found;
}

// One scan, printed once the session has done everything.
class TScanPrinter : public IScanView {
public:
    explicit TScanPrinter(const TOptions& options) : FOptions(options) {
        FProgress = isatty(STDERR_FILENO);
    }

    void Attach(const TScanSession& session) { FSession = &session; }
    bool Failed() const { return FFailed; }

    void ProbeResult(std::size_t) override { Progress("probed", ++FProbed); }
    void NameFound(std::size_t) override { Progress("named", ++FNamed); }

    void ProbeRunEnded() override {
        const std::size_t unprobed = FSession->Unprobed();
        if (unprobed > 0) {
            FFailed = true;
            const std::string reason = FSession->UnprobedReason();
            std::fprintf(stderr, "\nlumvex-scan: %zu addresses could not be probed%s%s\n",
                         unprobed, reason.empty() ? "" : ": ", reason.c_str());
        }
        ReportCacheOnly();
    }

    void Failure(const TError& error) override {
        FFailed = true;
        std::fprintf(stderr, "lumvex-scan: %s\n", error.Reason.c_str());
    }

    // A damaged or foreign history was moved aside and a new one started: said, not a failure.
    void HistoryRecalled() override {
        if (const std::string& warning = FSession->Recall()->Warning; !warning.empty())
            std::fprintf(stderr, "lumvex-scan: %s\n", warning.c_str());
    }

    void Finished() override {
        if (FProgress)
            std::fputs("\r\033[K", stderr);
        Print();
        QCoreApplication::quit();
    }

private:
    void Print() const {
        const TScanSession& session = *FSession;
        const TScanTarget& target = session.Target();
        const THistoryRecall* recall = session.Recall();
        // A run of one /24 is known by its history key; a wider or narrower one by its prefix.
        std::string network = target.Text();
        if (target.PrefixLength() == 24)
            network = recall ? recall->Blocks.front().Network
                             : CurrentNetworkKey(target.Block(0), session.BlockRun(0).Results);
        const TReport report{
            network, IsoTime(session.Time()),
            ReportRows(target, session.Hosts(),
                       [&](std::size_t i) { return session.NotesOf(i); }, FOptions.All)};
        std::fputs(FormatReport(report, FOptions.Format).c_str(), stdout);
    }

    // Never silent: these count in use, yet no host answered during this scan.
    void ReportCacheOnly() const {
        const auto cached = FSession->CacheOnly();
        if (cached.empty())
            return;
        std::string list;
        for (const TCacheAnswer& host : cached)
            list += (list.empty() ? "" : ", ") +
                    DottedHostOrder(FSession->Target().HostAt(host.Index)) + " (" +
                    std::to_string(host.Age.count() / 1000) + "." +
                    std::to_string(host.Age.count() % 1000 / 100) + " s ago)";
        std::fprintf(stderr,
                     "\nlumvex-scan: in use only by the ARP cache, no answer during this scan "
                     "(last confirmed): %s\n",
                     list.c_str());
    }

    void Progress(const char* what, int count) {
        if (FProgress)
            std::fprintf(stderr, "\r%s %d", what, count);
    }

    TOptions FOptions;
    const TScanSession* FSession = nullptr;
    bool FProgress = false;
    bool FFailed = false;
    int FProbed = 0;
    int FNamed = 0;
};

void Describe(const TScanSession& session) {
    const TScanTarget& target = session.Target();
    const bool fast = session.Method() == TProbeMethod::Fast;
    std::fprintf(stderr, "lumvex-scan: %s (%zu addresses) on %s, %s method\n",
                 target.Text().c_str(), target.Count(), session.InterfaceName().c_str(),
                 fast ? "fast" : "unprivileged");
    if (!fast) {
        std::fputs("lumvex-scan: the unprivileged method cannot see address conflicts (the "
                   "kernel keeps one MAC per address)\n",
                   stderr);
        char self[4096] = {};
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        std::fprintf(stderr, "lumvex-scan: for the fast method run: sudo setcap cap_net_raw+p %s\n",
                     length > 0 ? self : "lumvex-scan");
    }
}

// --check: exit 0 free, 3 in use, 1 the check could not be made.
int CheckOne(std::uint32_t address) {
    const std::string dotted = DottedHostOrder(address);
    const TProbeResult result = CheckAddress(ToWire(address));
    if (result.Outcome == TProbeOutcome::Failed) {
        std::fprintf(stderr, "lumvex-scan: cannot check %s: %s\n", dotted.c_str(),
                     result.Error.c_str());
        return 1;
    }
    std::string seen = "never seen by Lumvex";
    const TBlock24 block{address & 0xFFFFFF00u};
    const int hostNo = static_cast<int>(address & 0xFF);
    if (auto history = OpenHistory()) {
        const auto memories = RecallBlock(*history, block);
        if (!memories)
            std::fprintf(stderr, "lumvex-scan: history: %s\n", memories.Reason().c_str());
        std::optional<THistoryTime> last;
        for (const TNetworkMemory& memory : memories ? *memories : std::vector<TNetworkMemory>{})
            if (const auto at = memory.Hosts[hostNo - 1].LastSeen; at && (!last || *at > *last))
                last = at;
        if (last)
            seen = "last seen in use " + IsoTime(*last);
    }
    if (result.Outcome == TProbeOutcome::Answered) {
        const std::string mac = result.Mac ? MacText(*result.Mac) : "unknown MAC";
        const auto vendor = result.Mac ? TMacVendors::System().VendorOf(*result.Mac) : std::nullopt;
        std::printf("%s\tin-use\t%s\t%s\t%s\n", dotted.c_str(), mac.c_str(),
                    EscapeName(vendor.value_or("")).c_str(), seen.c_str());
        return 3;
    }
    std::printf("%s\tfree\t\t\t%s\n", dotted.c_str(), seen.c_str());
    return 0;
}

// Output that never reached its reader is a failed run, not a quiet success.
bool OutputWritten() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    std::fprintf(stderr, "lumvex-scan: the results could not be written: %s\n",
                 std::strerror(errno));
    return false;
}

int ShowHistory(const std::optional<std::uint32_t>& address) {
    auto history = OpenHistory();
    if (!history)
        return 1;
    std::string text;
    TResult<void> read;
    if (!address) {
        auto keys = history->Networks();
        for (const std::string& key : keys ? *keys : std::vector<std::string>{}) {
            auto memory = history->Recall(key);
            if (!memory) {
                read = memory.Err();
                break;
            }
            text += FormatNetworkLine(*memory);
        }
        if (!keys)
            read = keys.Err();
    } else {
        const std::string dotted = DottedHostOrder(*address);
        const int hostNo = static_cast<int>(*address & 0xFF);
        const auto memories = RecallBlock(*history, {*address & 0xFFFFFF00u});
        for (const TNetworkMemory& memory : memories ? *memories : std::vector<TNetworkMemory>{})
            text += FormatHostHistory(dotted, memory, hostNo);
        if (!memories)
            read = memories.Err();
        else if (text.empty())
            text = dotted + "\tnever seen\n";
    }
    std::fputs(text.c_str(), stdout);
    const bool written = OutputWritten();
    if (!read) {
        std::fprintf(stderr, "lumvex-scan: history: %s\n", read.Reason().c_str());
        return 1;
    }
    return written ? 0 : 1;
}

// A count from the command line: decimal digits only, within bounds.
std::optional<int> ReadCount(const char* text, int most) {
    const std::string_view digits(text);
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int value = std::stoi(std::string(digits));
    return value <= most ? std::optional(value) : std::nullopt;
}

// The status, once the workers of the runs already destroyed have ended: a history write is
// finished, within a bound.
int AfterWorkers(int status) {
    TWorkers::WaitForRetired(std::chrono::steady_clock::now() + EndOfMainWait);
    return status;
}

bool InterfaceExists(const std::string& name) {
    const auto interfaces = TNetInterfaces::Snapshot();
    return interfaces && std::any_of(interfaces->Entries().begin(), interfaces->Entries().end(),
                                     [&](const TNetInterface& entry) { return entry.Name == name; });
}

} // namespace

int main(int argc, char** argv) {
    NetRawCapability::DropEffective();
    TWorkers::ShareMallocArenas();
    TOptions options;
    // A refusal names what it refuses; the usage is for --help alone.
    const auto refuse = [](const std::string& what) {
        std::fprintf(stderr, "lumvex-scan: %s\nTry 'lumvex-scan --help' for more information.\n",
                     what.c_str());
        return 2;
    };
    enum class TName {
        All, NoNames, Check, History, Format, Interface, Rate, Watch, Interval, Syslog, Help, Version
    };
    struct TKnown {
        std::string_view Name;
        TName Id;
        bool TakesValue;
        bool ScanOnly; // refused with --check and --history, which would ignore it
    };
    static constexpr TKnown Known[] = {
        {"--all", TName::All, false, true},          {"--no-names", TName::NoNames, false, true},
        {"--format", TName::Format, true, true},     {"--interface", TName::Interface, true, true},
        {"--rate", TName::Rate, true, true},         {"--check", TName::Check, false, false},
        {"--watch", TName::Watch, false, true},      {"--interval", TName::Interval, true, true},
        {"--syslog", TName::Syslog, false, true},
        {"--history", TName::History, false, false}, {"--help", TName::Help, false, false},
        {"-h", TName::Help, false, false},           {"--version", TName::Version, false, false},
    };
    std::optional<std::string_view> scanOnly; // the first scan option given, as it was spelt
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || !arg.starts_with('-') || arg == "-") {
            if (options.Address)
                return refuse("one ADDRESS only, not also '" + std::string(arg) + "'");
            options.Address = arg; // an empty one too: it is refused as no address
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        const std::string_view name = arg.substr(0, equals);
        const auto known = std::find_if(std::begin(Known), std::end(Known),
                                        [&](const TKnown& entry) { return entry.Name == name; });
        if (known == std::end(Known))
            return refuse("unknown option '" + std::string(name) + "'");
        std::string value;
        if (equals != std::string_view::npos) {
            if (!known->TakesValue)
                return refuse("option '" + std::string(name) + "' takes no value");
            value = arg.substr(equals + 1);
        } else if (known->TakesValue) {
            if (i + 1 == argc)
                return refuse("option '" + std::string(name) + "' needs a value");
            value = argv[++i];
        }
        if (known->ScanOnly && !scanOnly)
            scanOnly = name;
        switch (known->Id) {
        case TName::All:
            options.All = true;
            break;
        case TName::NoNames:
            options.Names = false;
            break;
        case TName::Check:
        case TName::History: {
            const TAction action = known->Id == TName::Check ? TAction::Check : TAction::History;
            if (options.Action != TAction::Scan && options.Action != action)
                return refuse("--check and --history do not go together");
            options.Action = action;
            break;
        }
        case TName::Format:
            options.FormatName = value;
            if (!ParseReportFormat(value))
                return refuse("--format takes tsv, csv or json, not '" + value + "'");
            options.Format = *ParseReportFormat(value);
            break;
        case TName::Interface:
            if (value.empty())
                return refuse("--interface needs an interface name");
            options.Interface = value;
            break;
        case TName::Rate:
            if (!ReadCount(value.c_str(), 1000000))
                return refuse("--rate takes requests per second, 0 to 1000000, not '" + value +
                              "'");
            options.Rate = *ReadCount(value.c_str(), 1000000);
            break;
        case TName::Watch:
            options.Watch = true;
            break;
        case TName::Interval:
            if (!ReadCount(value.c_str(), 86400) || *ReadCount(value.c_str(), 86400) < 1)
                return refuse("--interval takes seconds, 1 to 86400, not '" + value + "'");
            options.Interval = *ReadCount(value.c_str(), 86400);
            break;
        case TName::Syslog:
            options.Syslog = true;
            break;
        case TName::Help:
            std::fputs(Usage, stdout);
            return 0;
        case TName::Version:
            std::printf("lumvex-scan %s\n", LUMVEX_VERSION);
            return 0;
        }
    }
    if (options.Action != TAction::Scan && scanOnly)
        return refuse(std::string(*scanOnly) + " is for a scan; " +
                      (options.Action == TAction::Check ? "--check" : "--history") +
                      " does not use it");
    if (options.Action == TAction::Check && !options.Address)
        return refuse("--check needs an ADDRESS");
    if (!options.Watch && (options.Interval || options.Syslog))
        return refuse(std::string(options.Interval ? "--interval" : "--syslog") +
                      " is for --watch");
    if (options.Watch && options.All)
        return refuse("--all is for a scan's list; --watch prints events");
    if (options.Watch && !options.FormatName.empty() && !ParseWatchFormat(options.FormatName))
        return refuse("--watch prints tsv or json, not '" + options.FormatName + "'");
    // Before any thread exists, so that every thread leaves the two to the watch.
    if (options.Watch)
        BlockStopSignals();
    QCoreApplication app(argc, argv);
    if (options.Action == TAction::History && !options.Address)
        return ShowHistory(std::nullopt);
    if (!options.Address) {
        options.Address = LocalIPv4Address();
        if (!options.Address) {
            std::fputs("lumvex-scan: the local address is unknown; give an address\n", stderr);
            return 2;
        }
    }
    const std::string text = Trim(*options.Address);
    if (options.Action != TAction::Scan) {
        const auto address = ParseHostAddress(text);
        if (!address) {
            std::fprintf(stderr, "lumvex-scan: %s\n", address.Reason().c_str());
            return 2;
        }
        const auto hostNo = *address & 0xFF;
        if (hostNo < 1 || hostNo > HostCount) {
            std::fprintf(stderr, "lumvex-scan: not a host address of the /24: %s\n", text.c_str());
            return 2;
        }
        return options.Action == TAction::History ? ShowHistory(*address) : CheckOne(*address);
    }
    auto target = ParseScanTarget(text);
    if (!target) {
        std::fprintf(stderr, "lumvex-scan: %s\n", target.Reason().c_str());
        return 2;
    }
    if (!options.Interface.empty() && !InterfaceExists(options.Interface)) {
        std::fprintf(stderr, "lumvex-scan: no IPv4 interface is called %s\n",
                     options.Interface.c_str());
        return 2;
    }

    if (options.Watch)
        return AfterWorkers(
            RunWatch(std::move(*target),
                     {.Interface = options.Interface,
                      .Rate = options.Rate,
                      .Names = options.Names,
                      .Format = ParseWatchFormat(options.FormatName).value_or(TWatchFormat::Tsv),
                      .IntervalSeconds = options.Interval.value_or(0),
                      .Syslog = options.Syslog,
                      .Describe = Describe}));

    StartProcess(ArpCacheFlushCommand, 0);

    TScanPrinter printer(options);
    TScanOptions scanOptions;
    scanOptions.Names = options.Names;
    scanOptions.Probe.Rate = options.Rate;
    scanOptions.Interface = options.Interface;
    scanOptions.HistoryPath = DefaultHistoryPath();
    scanOptions.OpenService = SystemArpServiceOpener();
    auto session =
        std::make_unique<TScanSession>(std::move(*target), std::move(scanOptions), printer);
    printer.Attach(*session);
    if (const auto started = session->Start(); !started) {
        std::fprintf(stderr, session->NotConnected() ? "lumvex-scan: %s\n"
                                                     : "lumvex-scan: the ARP probe cannot work here: %s\n",
                     started.Reason().c_str());
        session.reset();
        return AfterWorkers(1);
    }
    Describe(*session);
    app.exec();
    session.reset();
    if (!OutputWritten())
        return AfterWorkers(1);
    return AfterWorkers(printer.Failed() ? 1 : 0);
}
