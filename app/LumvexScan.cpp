// lumvex-scan: the scan engine from a terminal.
#include "IPv6Rounds.h"
#include "LumvexScanCommandLine.h"
#include "LumvexScanDhcp.h"
#include "LumvexScanWake.h"
#include "LumvexScanWatch.h"
#include "platform/base/MacAddress.h"
#include "platform/net/AddressCheck.h"
#include "platform/net/ArpConflict.h"
#include "platform/net/IPv6Finder.h"
#include "platform/net/LinkIPv6.h"
#include "platform/net/NetRawCapability.h"
#include "platform/net/ProbeHelper.h"
#include "platform/net/ProbeHelperDhcp.h"
#include "platform/net/RequestBudget.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Process.h"
#include "platform/system/Workers.h"
#include "scan/AddressFormat.h"
#include "scan/AddressSuggestion.h"
#include "scan/DhcpReason.h"
#include "scan/HostNotes.h"
#include "scan/IPv6Memory.h"
#include "scan/IpamReport.h"
#include "scan/MacVendor.h"
#include "scan/NameText.h"
#include "scan/NetworkScans.h"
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
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace {

// Returns null when the history cannot be opened, with the reason already on stderr, so a caller
// only decides whether it can go on: CheckOne does, ShowHistory stops. A warning that comes with
// an opened history is printed and the history is used all the same.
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
        // Keys are matched by how they begin, so whatever follows the block's text, such as the
        // part that tells one gateway from another, plays no role here.
        if (!key.starts_with(block.Text()))
            continue;
        // The first record that cannot be read ends the call with its error, and the networks
        // already collected are dropped with it. A block without records is not an error: it gives
        // an empty vector.
        auto memory = history.Recall(key);
        if (!memory)
            return memory.Err();
        found.push_back(std::move(*memory));
    }
    return found;
}

// Every DHCP source given or found, each one that failed named on stderr.
TDhcpReading ReadDhcp(const TDhcpSourcePaths& given) {
    TDhcpReading dhcp = ReadDhcpSources(given, DefaultDhcpSources());
    for (const std::string& warning : dhcp.Warnings)
        std::fprintf(stderr, "lumvex-scan: %s\n", warning.c_str());
    return dhcp;
}

class TScanPrinter;

// What one network of a scan tells on stderr; its messages name it when the run has several.
class TNetworkView : public IScanView {
public:
    TNetworkView(TScanPrinter& printer, std::string lead)
        : FPrinter(printer), FLead(std::move(lead)) {}

    void Attach(const TScanSession& session) { FSession = &session; }
    bool Failed() const { return FFailed; }
    bool Done() const { return FDone; }
    std::chrono::duration<double> ProbeTook() const { return FProbeTook; }

    // The session did not start: nothing of it comes, and the run has failed.
    void NotStarted(const TError& error) {
        FFailed = FDone = true;
        std::fprintf(stderr,
                     error.Code == TErrorCode::NotConnected || error.Code == TErrorCode::LinkDown
                         ? "%s%s\n"
                         : "%sthe ARP probe cannot work here: %s\n",
                     FLead.c_str(), error.Reason.c_str());
    }

    void ProbeResult(std::size_t) override;
    void NameFound(std::size_t) override;

    void ProbeRunEnded() override {
        FProbeTook = std::chrono::steady_clock::now() - FStart;
        const std::size_t unprobed = FSession->Unprobed();
        if (unprobed > 0) {
            FFailed = true;
            const std::string reason = FSession->UnprobedReason();
            std::fprintf(stderr, "\n%s%zu addresses could not be probed%s%s\n", FLead.c_str(),
                         unprobed, reason.empty() ? "" : ": ", reason.c_str());
        }
        ReportCacheOnly();
    }

    void Failure(const TError& error) override {
        FFailed = true;
        std::fprintf(stderr, "%s%s\n", FLead.c_str(), error.Reason.c_str());
    }

    // A damaged or foreign history was moved aside and a new one started: said, not a failure.
    void HistoryRecalled() override {
        if (const std::string& warning = FSession->Recall()->Warning; !warning.empty())
            std::fprintf(stderr, "%s%s\n", FLead.c_str(), warning.c_str());
    }

    void Finished() override;

private:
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
                     "\n%sin use only by the ARP cache, no answer during this scan "
                     "(last confirmed): %s\n",
                     FLead.c_str(), list.c_str());
    }

    TScanPrinter& FPrinter;
    std::string FLead; // "lumvex-scan: ", and the network's name when there are several
    const TScanSession* FSession = nullptr;
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
    std::chrono::duration<double> FProbeTook{};
    bool FFailed = false;
    bool FDone = false;
};

// A scan of every target, printed once each network's session has done everything: the
// networks one after another, in the order given.
class TScanPrinter {
public:
    TScanPrinter(const TScanCommand& command, TDhcpReading dhcp)
        : FCommand(command), FDhcp(std::move(dhcp)) {
        FProgress = isatty(STDERR_FILENO);
        const bool several = command.Targets.size() > 1;
        for (const TNetworkTarget& target : command.Targets)
            FNetworks.push_back(std::make_unique<TNetworkView>(
                *this, several ? "lumvex-scan: " + target.Text() + ": " : "lumvex-scan: "));
    }

    IScanView& ViewOf(std::size_t i) { return *FNetworks[i]; }
    // The IPv6 round of a network's link, which goes on beside the probes and the names.
    void FindIPv6(const std::string& interface) { FIPv6.Start(interface); }

    // Whether any network is under way.
    bool Started(const TNetworkScans& scans, const std::vector<TResult<void>>& started) {
        FScans = &scans;
        bool any = false;
        for (std::size_t i = 0; i < FNetworks.size(); ++i) {
            FNetworks[i]->Attach(scans[i]);
            if (!started[i])
                FNetworks[i]->NotStarted(started[i].Err());
            any = any || started[i].Ok();
        }
        return any;
    }

    bool Failed() const {
        return FNoSuggestion || std::any_of(FNetworks.begin(), FNetworks.end(),
                                            [](const auto& network) { return network->Failed(); });
    }

    // One more address probed, or named, in any network.
    void Progress(bool named) {
        int& count = named ? FNamed : FProbed;
        ++count;
        if (FProgress)
            std::fprintf(stderr, "\r%s %d", named ? "named" : "probed", count);
    }

    void NetworkFinished() {
        if (!std::all_of(FNetworks.begin(), FNetworks.end(),
                         [](const auto& network) { return network->Done(); }))
            return;
        if (FProgress)
            std::fputs("\r\033[K", stderr);
        Print();
        WriteMetrics();
        QCoreApplication::quit();
    }

private:
    // The figures of this scan (of its one network), for a textfile collector; a file not
    // written fails the run.
    void WriteMetrics() {
        if (FCommand.MetricsFile.empty())
            return;
        const TScanSession& session = (*FScans)[0];
        TScanMetrics metrics(session.Target(), LUMVEX_VERSION);
        metrics.Scanned(session.Hosts(), FNetworks[0]->ProbeTook(),
                        std::chrono::system_clock::now());
        if (const auto written = WriteFileAtomically(FCommand.MetricsFile, metrics.Text());
            !written) {
            FNetworks[0]->Failure(Error("metrics: " + written.Reason()));
        }
    }

    // Only the networks whose runs ended: one that did not start has nothing to list.
    void Print() {
        const TDhcpTime now = std::time(nullptr);
        if (FCommand.Suggest) {
            PrintSuggestions(now);
            return;
        }
        const bool json = FCommand.Format == TReportFormat::Json;
        std::vector<TReport> reports;
        std::vector<std::string> links; // each report's interface
        THistoryTime time{};            // the first network's: one run, one time
        for (std::size_t i = 0; i < FNetworks.size(); ++i) {
            const TScanSession& session = (*FScans)[i];
            if (session.Stage() != TScanStage::Done)
                continue;
            reports.push_back(
                SessionReport(session, FCommand.All, json, [&](std::uint32_t address) {
                    return FDhcp.Knowledge.StateOf(address, now);
                }));
            links.push_back(session.InterfaceName());
            if (reports.size() == 1)
                time = session.Time();
        }
        AddLinksIPv6(reports, links, FCommand.All || json);
        RememberIPv6(reports, time);
        std::fputs(FormatIpamReports(reports, FCommand.Format).c_str(), stdout);
    }

    // Each link's round to the rows of its networks by MAC. A MAC heard only over IPv6 gets a
    // row in the link's first network (when ipv6Only), unless another network of the link
    // lists it.
    void AddLinksIPv6(std::vector<TReport>& reports, const std::vector<std::string>& links,
                      bool ipv6Only) {
        std::set<std::string> told;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            const TIPv6Finding* finding = FIPv6.Finding(links[i]);
            if (!finding)
                continue;
            const bool first = told.insert(links[i]).second;
            if (first && !finding->Note.empty())
                std::fprintf(stderr, "lumvex-scan: %s\n", finding->Note.c_str());
            std::set<std::string> elsewhere;
            for (std::size_t j = 0; first && j < reports.size(); ++j)
                if (j != i && links[j] == links[i])
                    for (const TReportRow& row : reports[j].Rows)
                        elsewhere.insert(row.Mac);
            AddIPv6(reports[i], finding->Sightings, reports[i].Time, first && ipv6Only, elsewhere);
        }
    }

    // The history says which addresses replaced others, then keeps this run's.
    void RememberIPv6(std::vector<TReport>& reports, THistoryTime now) const {
        std::vector<std::pair<TMacAddress, std::string>> heard;
        for (const TReport& report : reports) {
            const auto found = ReportedIPv6(report);
            heard.insert(heard.end(), found.begin(), found.end());
        }
        if (heard.empty())
            return;
        auto history = OpenHistory();
        if (!history)
            return;
        if (const auto before = history->RecallIPv6(); before)
            for (TReport& report : reports)
                MarkReplacedIPv6(report, *before, now);
        else
            std::fprintf(stderr, "lumvex-scan: history: %s\n", before.Reason().c_str());
        if (const auto recorded = history->RecordIPv6(heard, now); !recorded)
            std::fprintf(stderr, "lumvex-scan: history: %s\n", recorded.Reason().c_str());
    }

    // The best of every network's free addresses; none that qualifies fails the run: the
    // caller has no address to take.
    void PrintSuggestions(TDhcpTime now) {
        std::vector<TSuggestCandidate> candidates;
        for (std::size_t i = 0; i < FNetworks.size(); ++i) {
            if ((*FScans)[i].Stage() != TScanStage::Done)
                continue;
            const auto found = SuggestCandidates((*FScans)[i], [&](std::uint32_t address) {
                return FDhcp.Knowledge.StateOf(address, now).State;
            });
            candidates.insert(candidates.end(), found.begin(), found.end());
        }
        const auto suggestions =
            RankSuggestions(candidates, static_cast<std::size_t>(*FCommand.Suggest));
        const bool known = !FDhcp.Knowledge.Empty();
        for (const TSuggestion& suggestion : suggestions)
            std::printf("%s\t%s\n", DottedHostOrder(suggestion.Address).c_str(),
                        SuggestionReason(suggestion, known).c_str());
        if (suggestions.empty()) {
            FNoSuggestion = true;
            std::fputs("lumvex-scan: no free address qualifies for static use\n", stderr);
        }
    }

    TScanCommand FCommand;
    TDhcpReading FDhcp;
    bool FNoSuggestion = false;
    const TNetworkScans* FScans = nullptr;
    std::vector<std::unique_ptr<TNetworkView>> FNetworks;
    TIPv6Rounds FIPv6;
    bool FProgress = false;
    int FProbed = 0;
    int FNamed = 0;
};

void TNetworkView::ProbeResult(std::size_t) {
    FPrinter.Progress(false);
}

void TNetworkView::NameFound(std::size_t) {
    FPrinter.Progress(true);
}

void TNetworkView::Finished() {
    FDone = true;
    FPrinter.NetworkFinished();
}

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
    // Silence on the wire is no news of any address: the user is told it was not listened to.
    if (!session.DhcpUnheard().empty())
        std::fprintf(stderr, "lumvex-scan: DHCP on the wire is not heard: %s\n",
                     session.DhcpUnheard().c_str());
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
    const TDhcpReading dhcp = ReadDhcp(dhcpSources);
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
    // Printing mostly fills a buffer, so a full disk or a closed pipe may not show before the
    // flush. The stream's error flag is tested as well, since an earlier write may have failed
    // while this last flush succeeds.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    std::fprintf(stderr, "lumvex-scan: the results could not be written: %s\n",
                 std::strerror(errno));
    return false;
}

// Collects the text first and prints whatever was gathered before it reports a read error. In the
// listing of all networks, a record that cannot be read therefore does not hide those before it,
// but the exit status is 1 all the same.
int ShowHistory(const std::optional<std::uint32_t>& address) {
    auto history = OpenHistory();
    if (!history)
        return 1;
    std::string text;
    // Remains a success unless one of the reads below stores its error here.
    TResult<void> read;
    if (!address) {
        auto keys = history->Networks();
        // When the keys could not be read the loop runs over an empty list, and the error is
        // picked up after it.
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
        // "never seen" is printed only after a successful read that brought no text, so that a
        // failed read does not pass for an address without history.
        if (!memories)
            read = memories.Err();
        else if (text.empty())
            text = dotted + "\tnever seen\n";
    }
    std::fputs(text.c_str(), stdout);
    // Checked before the read error is reported, so that both problems are named when both occur.
    const bool written = OutputWritten();
    if (!read) {
        std::fprintf(stderr, "lumvex-scan: history: %s\n", read.Reason().c_str());
        return 1;
    }
    return written ? 0 : 1;
}

// The address and MAC of the latest sighting in the history that matches: the address's last
// MAC, or the MAC's last address, on any network recorded.
struct TSighting {
    std::uint32_t Address = 0; // host byte order
    TMacAddress Mac{};
    THistoryTime Last = 0;
};

std::optional<TSighting> LastSighting(TScanHistory& history, const TScanCommand& command) {
    auto keys = history.Networks();
    std::optional<TSighting> latest;
    for (const std::string& key : keys ? *keys : std::vector<std::string>{}) {
        const auto block =
            ParseHostAddress(key.substr(0, key.find('/')), TAddressSpelling::DottedDecimal);
        auto memory = block ? history.Recall(key) : TResult<TNetworkMemory>(Error("no /24"));
        for (int n = 1; memory && n <= HostCount; ++n) {
            const std::uint32_t address = *block + static_cast<std::uint32_t>(n);
            if (command.Host && *command.Host != address)
                continue;
            for (const TSeenMac& seen : memory->Hosts[n - 1].Macs)
                if ((!command.WakeMac || seen.Mac == *command.WakeMac) &&
                    (!latest || seen.Last > latest->Last))
                    latest = TSighting{address, seen.Mac, seen.Last};
        }
    }
    return latest;
}

int Wake(const TScanCommand& command) {
    TWakeCommand wake{.Interface = command.Interface,
                      .Wait = std::chrono::seconds(command.WaitSeconds)};
    auto history = OpenHistory();
    const auto sighting = history ? LastSighting(*history, command) : std::nullopt;
    if (command.WakeMac) {
        wake.Mac = *command.WakeMac;
        if (sighting)
            wake.Address = sighting->Address;
    } else if (sighting) {
        wake.Mac = sighting->Mac;
        wake.Address = *command.Host;
    } else {
        std::fprintf(stderr, "lumvex-scan: the history knows no MAC of %s\n",
                     DottedHostOrder(*command.Host).c_str());
        return 1;
    }
    const int status = RunWake(wake);
    return OutputWritten() ? status : 1;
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
        return AfterWorkers(RunWatch(command.Targets, {.Rate = command.Rate,
                                                       .Names = command.Names,
                                                       .Format = command.WatchFormat,
                                                       .IntervalSeconds = command.IntervalSeconds,
                                                       .Syslog = command.Syslog,
                                                       .MetricsFile = command.MetricsFile,
                                                       .MetricsListen = command.MetricsListen,
                                                       .Journal = command.Journal,
                                                       .Exec = command.Exec,
                                                       .TestEvent = command.TestEvent,
                                                       .WatchList = command.WatchList,
                                                       .Describe = Describe}));

    StartProcess(ArpCacheFlushCommand, 0);

    TScanPrinter printer(command, ReadDhcp(command.Dhcp));
    TScanOptions scanOptions;
    scanOptions.Names = command.Names && !command.Suggest; // a suggestion needs no names
    scanOptions.Probe.Rate = command.Rate;
    // Every target's engine counts against one budget: networks behind one uplink share it.
    scanOptions.Probe.Budget = RunBudget(command.Rate);
    scanOptions.HistoryPath = DefaultHistoryPath();
    scanOptions.OpenService = SystemArpServiceOpener();
    scanOptions.ListenDhcp = DhcpWireThroughHelper;
    auto scans = std::make_unique<TNetworkScans>(
        command.Targets, scanOptions,
        [&](std::size_t i) -> IScanView& { return printer.ViewOf(i); });
    const auto started = scans->Start();
    if (!printer.Started(*scans, started)) {
        scans.reset();
        return AfterWorkers(1);
    }
    for (std::size_t i = 0; i < scans->Count(); ++i)
        if (started[i])
            Describe((*scans)[i]);
    if (!command.Suggest)
        for (std::size_t i = 0; i < scans->Count(); ++i)
            if (started[i])
                printer.FindIPv6((*scans)[i].InterfaceName());
    QCoreApplication::exec();
    scans.reset();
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
    case TScanAction::DhcpServers: {
        // Its lines are its answer: unwritten, the run failed.
        const int status = AskDhcpServersCommand(command.Interface);
        return OutputWritten() ? status : 1;
    }
    case TScanAction::Wake:
        return Wake(command);
    default:
        return RunScan(command);
    }
}
