// lumvex-scan: the scan engine from a terminal.
#include "LumvexScanCommandLine.h"
#include "LumvexScanWatch.h"
#include "platform/base/MacAddress.h"
#include "platform/net/AddressCheck.h"
#include "platform/net/ArpConflict.h"
#include "platform/net/IPv6Finder.h"
#include "platform/net/LinkIPv6.h"
#include "platform/net/NetRawCapability.h"
#include "platform/net/ProbeHelper.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Process.h"
#include "platform/system/Workers.h"
#include "scan/AddressFormat.h"
#include "scan/DhcpReason.h"
#include "scan/HostNotes.h"
#include "scan/IPv6Memory.h"
#include "scan/MacVendor.h"
#include "scan/NameText.h"
#include "scan/ScanReport.h"
#include "scan/ScanSession.h"
#include "scan/dhcp/DhcpSources.h"
#include "scan/metrics/ScanMetrics.h"

#include <QCoreApplication>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <future>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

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
    explicit TScanPrinter(const TScanCommand& command) : FCommand(command) {
        FProgress = isatty(STDERR_FILENO);
    }

    void Attach(const TScanSession& session) { FSession = &session; }
    // The IPv6 round of the run's link, which goes on beside the probes and the names.
    void FindIPv6(std::future<TIPv6Finding> finding) { FIPv6 = std::move(finding); }
    bool Failed() const { return FFailed; }

    void ProbeResult(std::size_t) override { Progress("probed", ++FProbed); }
    void NameFound(std::size_t) override { Progress("named", ++FNamed); }

    void ProbeRunEnded() override {
        FProbeTook = std::chrono::steady_clock::now() - FStart;
        const std::size_t unprobed = FSession->Unprobed();
        if (unprobed > 0) {
            FFailed = true;
            const std::string reason = FSession->UnprobedReason();
            std::fprintf(stderr, "\nlumvex-scan: %zu addresses could not be probed%s%s\n", unprobed,
                         reason.empty() ? "" : ": ", reason.c_str());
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
        WriteMetrics();
        QCoreApplication::quit();
    }

private:
    // The figures of this scan, for a textfile collector; a file not written fails the run.
    void WriteMetrics() {
        if (FCommand.MetricsFile.empty())
            return;
        TScanMetrics metrics(FSession->Target(), LUMVEX_VERSION);
        metrics.Scanned(FSession->Hosts(), FProbeTook, std::chrono::system_clock::now());
        if (const auto written = WriteFileAtomically(FCommand.MetricsFile, metrics.Text());
            !written) {
            FFailed = true;
            std::fprintf(stderr, "lumvex-scan: metrics: %s\n", written.Reason().c_str());
        }
    }

    void Print() {
        const bool json = FCommand.Format == TReportFormat::Json;
        TReport report = SessionReport(*FSession, FCommand.All, json);
        if (FIPv6.valid()) {
            const TIPv6Finding finding = FIPv6.get();
            if (!finding.Note.empty())
                std::fprintf(stderr, "lumvex-scan: %s\n", finding.Note.c_str());
            AddIPv6(report, finding.Sightings, report.Time, FCommand.All || json);
            RememberIPv6(report);
        }
        std::fputs(FormatReport(report, FCommand.Format).c_str(), stdout);
    }

    // The history says which addresses replaced others, then keeps this run's.
    void RememberIPv6(TReport& report) const {
        const auto heard = ReportedIPv6(report);
        if (heard.empty())
            return;
        auto history = OpenHistory();
        if (!history)
            return;
        if (const auto before = history->RecallIPv6(); before)
            MarkReplacedIPv6(report, *before, FSession->Time());
        else
            std::fprintf(stderr, "lumvex-scan: history: %s\n", before.Reason().c_str());
        if (const auto recorded = history->RecordIPv6(heard, FSession->Time()); !recorded)
            std::fprintf(stderr, "lumvex-scan: history: %s\n", recorded.Reason().c_str());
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

    TScanCommand FCommand;
    const TScanSession* FSession = nullptr;
    std::future<TIPv6Finding> FIPv6;
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
    std::chrono::duration<double> FProbeTook{};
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
        const auto helper = FindProbeHelper();
        std::fprintf(stderr,
                     "lumvex-scan: for the fast method give the probe helper its capability: "
                     "sudo setcap cap_net_raw+p %s\n",
                     helper ? helper->c_str() : "lumvex-probe");
    }
}

// The MACs that answered a check, each with its vendor; more than one is a conflict, said on
// stderr.
std::vector<TCheckAnswer::TMac> AnsweredMacs(const std::vector<TMacAddress>& macs,
                                             const std::string& address) {
    std::vector<TCheckAnswer::TMac> answered;
    for (const TMacAddress& mac : macs)
        answered.push_back(
            {MacText(mac), EscapeName(TMacVendors::System().VendorOf(mac).value_or(""))});
    if (answered.empty())
        answered.push_back({"unknown MAC", ""});
    if (answered.size() > 1)
        std::fprintf(stderr, "lumvex-scan: address conflict: %zu MACs answered for %s%s\n",
                     answered.size(), address.c_str(),
                     AnyVirtualRouter(macs) ? " (one is a virtual router's: router redundancy, "
                                              "or a device that took the router's address)"
                                            : "");
    return answered;
}

// --check of an IPv6 address, a duplicate-address probe: exit 0 free, 3 in use, 2 a link-local
// address without its link, 1 the probe could not be made.
int CheckOne6(const TIPv6Address& address, std::string link) {
    const std::string text = IPv6Text(address);
    if (link.empty() && KindOf(address) == TIPv6Kind::LinkLocal) {
        std::fprintf(stderr,
                     "lumvex-scan: %s is link-local, an address of every link: name the link "
                     "with --interface\n",
                     text.c_str());
        return 2;
    }
    if (link.empty()) {
        const auto found = IPv6InterfaceFor(address);
        if (!found) {
            std::fprintf(stderr,
                         "lumvex-scan: %s is on no link of this machine: no interface holds an "
                         "address of its prefix (name one with --interface)\n",
                         text.c_str());
            return 1;
        }
        link = *found;
    }
    const auto answered = CheckIPv6Address(link, address);
    if (!answered) {
        std::fprintf(stderr, "lumvex-scan: cannot check %s: %s\n", text.c_str(),
                     answered.Reason().c_str());
        return 1;
    }
    std::optional<THistoryTime> last;
    if (auto history = OpenHistory())
        if (const auto seen = history->RecallIPv6())
            for (const TSeenIPv6& entry : *seen)
                if (entry.Address == text && (!last || entry.Last > *last))
                    last = entry.Last;
    TCheckAnswer answer{
        text, {}, last ? "last seen in use " + IsoTime(*last) : "never seen by Lumvex"};
    if (!answered->empty())
        answer.Macs = AnsweredMacs(*answered, text);
    std::fputs(FormatCheckLines(answer).c_str(), stdout);
    return answered->empty() ? 0 : 3;
}

// --check: exit 0 free, 3 in use, 4 free on the wire but held by DHCP, 1 the check could not be
// made (or a DHCP source failed and none of the others holds the address).
int CheckOne(std::uint32_t address, const TDhcpSourcePaths& dhcpSources) {
    const std::string dotted = DottedHostOrder(address);
    const TDhcpReading dhcp = ReadDhcpSources(dhcpSources, DefaultDhcpSources());
    for (const std::string& warning : dhcp.Warnings)
        std::fprintf(stderr, "lumvex-scan: %s\n", warning.c_str());
    const TDhcpAddressState held = dhcp.Knowledge.StateOf(address, std::time(nullptr));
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
    TCheckAnswer answer{dotted, {}, seen};
    if (result.Outcome == TProbeOutcome::Answered) {
        // Every MAC that answered, the first one first: two are a conflict, and both are shown.
        std::vector<TMacAddress> macs;
        if (result.Mac)
            macs.push_back(*result.Mac);
        macs.insert(macs.end(), result.OtherMacs.begin(), result.OtherMacs.end());
        answer.Macs = AnsweredMacs(macs, dotted);
    }
    std::fputs(FormatCheckLines(answer).c_str(), stdout);
    if (result.Outcome == TProbeOutcome::Answered)
        return 3;
    if (held.State != TDhcpState::None) {
        std::printf("%s\n", DhcpReasonText(held).c_str());
        return 4;
    }
    return dhcp.Warnings.empty() ? 0 : 1;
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

int Refuse(const TRefusal& refusal) {
    std::fputs(RefusalText(refusal).c_str(), stderr);
    return refusal.ExitStatus;
}

// The status, once the workers of the runs already destroyed have ended: a history write is
// finished, within a bound.
int AfterWorkers(int status) {
    TWorkers::WaitForRetired(std::chrono::steady_clock::now() + EndOfMainWait);
    return status;
}

// A scan, or a watch, which begins with one; the running Qt application's loop.
int RunScan(const TScanCommand& command) {
    if (command.Watch)
        return AfterWorkers(RunWatch(*command.Target, {.Interface = command.Interface,
                                                       .Rate = command.Rate,
                                                       .Names = command.Names,
                                                       .Format = command.WatchFormat,
                                                       .IntervalSeconds = command.IntervalSeconds,
                                                       .Syslog = command.Syslog,
                                                       .MetricsFile = command.MetricsFile,
                                                       .MetricsListen = command.MetricsListen,
                                                       .Describe = Describe}));

    StartProcess(ArpCacheFlushCommand, 0);

    TScanPrinter printer(command);
    TScanOptions scanOptions;
    scanOptions.Names = command.Names;
    scanOptions.Probe.Rate = command.Rate;
    scanOptions.Interface = command.Interface;
    scanOptions.HistoryPath = DefaultHistoryPath();
    scanOptions.OpenService = SystemArpServiceOpener();
    auto session = std::make_unique<TScanSession>(*command.Target, std::move(scanOptions), printer);
    printer.Attach(*session);
    if (const auto started = session->Start(); !started) {
        std::fprintf(stderr,
                     started.Err().Code == TErrorCode::NotConnected ||
                             started.Err().Code == TErrorCode::LinkDown
                         ? "lumvex-scan: %s\n"
                         : "lumvex-scan: the ARP probe cannot work here: %s\n",
                     started.Reason().c_str());
        session.reset();
        return AfterWorkers(1);
    }
    Describe(*session);
    printer.FindIPv6(std::async(std::launch::async, FindLinkIPv6, session->InterfaceName()));
    QCoreApplication::exec();
    session.reset();
    if (!OutputWritten())
        return AfterWorkers(1);
    return AfterWorkers(printer.Failed() ? 1 : 0);
}

} // namespace

int main(int argc, char** argv) {
    NetRawCapability::DropEffective();
    TWorkers::ShareMallocArenas();
    const std::vector<const char*> args(argv + std::min(argc, 1), argv + argc);
    auto parsed = ParseScanCommandLine(args);
    if (const auto* refusal = std::get_if<TRefusal>(&parsed))
        return Refuse(*refusal);
    TScanCommand& command = std::get<TScanCommand>(parsed);
    if (command.Action == TScanAction::Help) {
        std::fputs(ScanUsage, stdout);
        return OutputWritten() ? 0 : 1;
    }
    if (command.Action == TScanAction::Version) {
        std::printf("lumvex-scan %s\n", LUMVEX_VERSION);
        return OutputWritten() ? 0 : 1;
    }
    // Before any thread exists, so that every thread leaves the two to the watch.
    if (command.Watch)
        BlockStopSignals();
    QCoreApplication app(argc, argv);
    if (const auto refusal = ValidateScanCommand(command, ScanCommandSystem()))
        return Refuse(*refusal);
    switch (command.Action) {
    case TScanAction::Check: {
        // Its answer is its status only if the line saying it was written.
        const int status = command.Host6 ? CheckOne6(*command.Host6, command.Interface)
                                         : CheckOne(*command.Host, command.Dhcp);
        return OutputWritten() ? status : 1;
    }
    case TScanAction::History:
        return ShowHistory(command.Host);
    default:
        return RunScan(command);
    }
}
