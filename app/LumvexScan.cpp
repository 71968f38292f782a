// lumvex-scan: the scan engine from a terminal.
#include "platform/net/AddressCheck.h"
#include "platform/net/LocalAddress.h"
#include "platform/net/MacText.h"
#include "platform/net/NetRawCapability.h"
#include "platform/system/MsgWindow.h"
#include "platform/system/Thread.h"
#include "scan/CheckIPs.h"
#include "scan/FindHostNameThread.h"
#include "scan/HostNotes.h"
#include "scan/MacVendor.h"
#include "scan/NameText.h"
#include "scan/ResultCells.h"
#include "scan/ScanReport.h"
#include "scan/func.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <unistd.h>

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
};

const char* Usage =
    "usage: lumvex-scan [--all] [--no-names] [--format tsv|csv|json] [ADDRESS]\n"
    "       lumvex-scan --check ADDRESS\n"
    "       lumvex-scan --history [ADDRESS]\n"
    "Probes hosts 1 to 254 of ADDRESS's /24 with ARP (default: the local address)\n"
    "and prints ADDRESS<TAB>STATE<TAB>MAC<TAB>NAME<TAB>SOURCE per address,\n"
    "ascending; SOURCE: dns, mdns, netbios or address (no name found).\n"
    "  --all       also list free addresses\n"
    "  --no-names  skip the host-name lookups\n"
    "  --format    tsv adds VENDOR, SEEN and FLAGS; csv the same with a header; json\n"
    "  --check     probe one address as before assigning it: exit 0 free, 3 in use\n"
    "  --history   what the history of past scans holds (for one address)\n";

void ReportCannotProbe(const std::string& error) {
    std::fprintf(stderr, "lumvex-scan: the ARP probe cannot work here: %s\n", error.c_str());
}

std::unique_ptr<TScanHistory> OpenHistory() {
    THistoryOpen open = TScanHistory::Open(DefaultHistoryPath());
    if (!open.Warning.empty())
        std::fprintf(stderr, "lumvex-scan: %s\n", open.Warning.c_str());
    if (!open.History)
        std::fprintf(stderr, "lumvex-scan: no history: %s\n", open.Error.c_str());
    return std::move(open.History);
}

// Every recorded network of this /24 (one per gateway it was seen behind).
std::vector<TNetworkMemory> RecallPrefix(TScanHistory& history, const std::string& prefix) {
    std::vector<TNetworkMemory> found;
    std::string error;
    for (const std::string& key : history.Networks(error))
        if (key.starts_with(prefix + "0/24"))
            if (auto memory = history.Recall(key, error))
                found.push_back(std::move(*memory));
    if (!error.empty())
        std::fprintf(stderr, "lumvex-scan: history: %s\n", error.c_str());
    return found;
}

// One scan: the probe run, then the name pass, driven by the same messages the window gets.
class TScan {
public:
    TScan(const TOptions& options) : FOptions(options) {
        FWnd = AllocateHWnd([this](TMessage& message) { Handle(message); });
        FProgress = isatty(STDERR_FILENO);
    }
    ~TScan() { DeallocateHWnd(FWnd); }

    bool Start() {
        const TRunStart start = StartCheckIPRun(FWnd);
        if (!start.Started) {
            if (start.NotConnected)
                std::fprintf(stderr, "lumvex-scan: %s\n", start.Error.c_str());
            else
                ReportCannotProbe(start.Error);
            return false;
        }
        FService = start.Service;
        return true;
    }

    const IArpService& Service() const { return *FService; }
    int ExitCode() const { return FUnprobed > 0 ? 1 : 0; }

    // Compares the run with the history, prints it, then records it.
    void Report() const {
        const TProbeResults results(HostResults, HostCount);
        const TRunRecord run = MakeRunRecord(CurrentNetworkKey(ScanPrefix, results), HistoryNow(),
                                             FCells, results, FSources);
        std::unique_ptr<TScanHistory> history = OpenHistory();
        std::optional<TNetworkMemory> before;
        std::string error;
        if (history && !(before = history->Recall(run.Network, error)))
            std::fprintf(stderr, "lumvex-scan: history: %s\n", error.c_str());
        const THostNotesTable notes =
            NoteHosts(run, before ? &*before : nullptr, TMacVendors::System());
        const TReport report{run.Network, IsoTime(run.Time),
                             ReportRows(ScanPrefix, FCells, notes, FSources, FOptions.All)};
        std::fputs(FormatReport(report, FOptions.Format).c_str(), stdout);
        std::fflush(stdout);
        // Only a run that probed every address is a record of the network.
        if (history && FUnprobed == 0 && !history->Record(run, error))
            std::fprintf(stderr, "lumvex-scan: history not written: %s\n", error.c_str());
    }

private:
    void Handle(TMessage& message) {
        if (message.Msg == WM_CHECKIP_RESULT) {
            FCells.SetProbeResult(static_cast<int>(message.WParam), message.LParam);
            Progress("probed", ++FProbed);
        } else if (message.Msg == WM_COPYDATA && message.WParam >= 1 && message.WParam <= 254) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
            FCells.AppendName(static_cast<int>(message.WParam),
                              {static_cast<const char*>(data->lpData), data->cbData});
            FSources[message.WParam - 1] = static_cast<TNameSource>(data->dwData);
            message.Result = 1;
            Progress("named", ++FNamed);
        } else if (message.Msg == WM_CHECKIP_END) {
            ProbeRunEnded();
        } else if (message.Msg == WM_FINDHOST_END) {
            Finish();
        }
    }

    // Every result of the run came before this, in the same queue.
    void ProbeRunEnded() {
        FUnprobed = CountUnprobedHosts();
        if (FUnprobed > 0) {
            const std::string reason = UnprobedReason();
            std::fprintf(stderr, "\nlumvex-scan: %d addresses could not be probed%s%s\n", FUnprobed,
                         reason.empty() ? "" : ": ", reason.c_str());
        }
        ReportCacheOnly();
        if (!FOptions.Names) {
            Finish();
            return;
        }
        FNameWorker = StartFindHostPass(FWnd, FCells);
    }

    // Never silent: these count in use, yet no host answered during this scan.
    static void ReportCacheOnly() {
        const auto cached = CacheOnlyHosts();
        if (cached.empty())
            return;
        std::string list;
        for (const TCacheAnswer& host : cached)
            list += (list.empty() ? "" : ", ") + ScanPrefix + std::to_string(host.HostNo) + " (" +
                    std::to_string(host.Age.count() / 1000) + "." +
                    std::to_string(host.Age.count() % 1000 / 100) + " s ago)";
        std::fprintf(stderr,
                     "\nlumvex-scan: in use only by the ARP cache, no answer during this scan "
                     "(last confirmed): %s\n",
                     list.c_str());
    }

    void Finish() {
        if (FProgress)
            std::fputs("\r\033[K", stderr);
        QCoreApplication::quit();
    }

    void Progress(const char* what, int count) {
        if (FProgress)
            std::fprintf(stderr, "\r%s %d", what, count);
    }

    TOptions FOptions;
    HWND FWnd = 0;
    TResultCells FCells;
    TNameSources FSources;
    TThreadRef FNameWorker;
    std::shared_ptr<IArpService> FService; // held to the end, so no worker frees it under exit
    bool FProgress = false;
    int FProbed = 0;
    int FNamed = 0;
    int FUnprobed = 0;
};

void Describe(const IArpService& service) {
    const std::uint32_t sample = inet_addr((ScanPrefix + "1").c_str());
    const auto iface = service.InterfaceFor(sample);
    const bool fast = service.Method() == TProbeMethod::Fast;
    std::fprintf(stderr, "lumvex-scan: %s1-254 on %s, %s method\n", ScanPrefix.c_str(),
                 iface ? iface->c_str() : "no directly connected interface (nothing is sent)",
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
int CheckOne(const std::string& address) {
    const TProbeResult result = CheckAddress(inet_addr(address.c_str()));
    if (result.Outcome == TProbeOutcome::Failed) {
        std::fprintf(stderr, "lumvex-scan: cannot check %s: %s\n", address.c_str(),
                     result.Error.c_str());
        return 1;
    }
    std::string seen = "never seen by Lumvex";
    const int hostNo = std::atoi(address.c_str() + ScanPrefix.size());
    if (auto history = OpenHistory()) {
        std::optional<THistoryTime> last;
        for (const TNetworkMemory& memory : RecallPrefix(*history, ScanPrefix))
            if (const auto at = memory.Hosts[hostNo - 1].LastSeen; at && (!last || *at > *last))
                last = at;
        if (last)
            seen = "last seen in use " + IsoTime(*last);
    }
    if (result.Outcome == TProbeOutcome::Answered) {
        const std::string mac = result.Mac ? MacText(*result.Mac) : "unknown MAC";
        const auto vendor = result.Mac ? TMacVendors::System().VendorOf(*result.Mac) : std::nullopt;
        std::printf("%s\tin-use\t%s\t%s\t%s\n", address.c_str(), mac.c_str(),
                    EscapeName(vendor.value_or("")).c_str(), seen.c_str());
        return 3;
    }
    std::printf("%s\tfree\t\t\t%s\n", address.c_str(), seen.c_str());
    return 0;
}

int ShowHistory(const std::optional<std::string>& address) {
    auto history = OpenHistory();
    if (!history)
        return 1;
    std::string error;
    if (!address) {
        for (const std::string& key : history->Networks(error))
            if (auto memory = history->Recall(key, error))
                std::fputs(FormatNetworkLine(*memory).c_str(), stdout);
    } else {
        const int hostNo = std::atoi(address->c_str() + ScanPrefix.size());
        std::string text;
        for (const TNetworkMemory& memory : RecallPrefix(*history, ScanPrefix))
            text += FormatHostHistory(*address, memory, hostNo);
        std::fputs(text.empty() ? (*address + "\tnever seen\n").c_str() : text.c_str(), stdout);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "lumvex-scan: history: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

bool ValidHostAddress(const std::string& address) {
    const int hostNo = std::atoi(address.c_str() + address.rfind('.') + 1);
    return hostNo >= 1 && hostNo <= HostCount;
}

} // namespace

int main(int argc, char** argv) {
    NetRawCapability::DropEffective();
    TThread::ShareMallocArenas();
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--all")) {
            options.All = true;
        } else if (!std::strcmp(argv[i], "--no-names")) {
            options.Names = false;
        } else if (!std::strcmp(argv[i], "--check")) {
            options.Action = TAction::Check;
        } else if (!std::strcmp(argv[i], "--history")) {
            options.Action = TAction::History;
        } else if (!std::strcmp(argv[i], "--format") && i + 1 < argc &&
                   ParseReportFormat(argv[i + 1])) {
            options.Format = *ParseReportFormat(argv[++i]);
        } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(Usage, stdout);
            return 0;
        } else if (argv[i][0] == '-' || options.Address) {
            std::fputs(Usage, stderr);
            return 2;
        } else {
            options.Address = argv[i];
        }
    }
    if (options.Action == TAction::Check && !options.Address) {
        std::fputs(Usage, stderr);
        return 2;
    }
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
    const std::string address = Trim(*options.Address);
    if (CheckIPFormat(address) != 0) {
        std::fprintf(stderr, "lumvex-scan: not an IPv4 address: %s\n", address.c_str());
        return 2;
    }
    DeriveScanPrefix(address);
    if (options.Action != TAction::Scan && !ValidHostAddress(address)) {
        std::fprintf(stderr, "lumvex-scan: not a host address of the /24: %s\n", address.c_str());
        return 2;
    }
    if (options.Action == TAction::History)
        return ShowHistory(address);
    if (options.Action == TAction::Check)
        return CheckOne(address);

    StartProcess(ArpCacheFlushCommand, 0);

    TScan scan(options);
    if (!scan.Start())
        return 1;
    Describe(scan.Service());
    app.exec();
    scan.Report();
    // Results that never reached their reader are a failed run, not a quiet success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "lumvex-scan: the results could not be written: %s\n",
                     std::strerror(errno));
        _exit(1);
    }
    // Workers are not waited for; end without running static destructors under them.
    _exit(scan.ExitCode());
}
