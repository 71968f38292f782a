#include "LumvexScanWatch.h"

#include "IPv6Listening.h"
#include "LumvexScanDevices.h"

#include "platform/net/ProbeHelperDhcp.h"
#include "platform/net/RequestBudget.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Process.h"
#include "platform/system/Workers.h"
#include "scan/NetworkScans.h"
#include "scan/WatchSession.h"
#include "scan/events/WatchExec.h"
#include "scan/events/WatchJournal.h"
#include "scan/history/ScanHistory.h"
#include "scan/metrics/MetricsServer.h"
#include "scan/metrics/ScanMetrics.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/signalfd.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace {

sigset_t StopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    return stopSignals;
}

class TWatchPrinter;

// One network of the watch: its first scan, its listening and its rescans' answers. Its events
// and messages carry its name when the watch has several networks.
class TNetworkWatch : public IScanView, public IWatchView {
public:
    TNetworkWatch(TWatchPrinter& printer, std::size_t index, TNetworkTarget target, bool several)
        : FPrinter(printer), FIndex(index), FTarget(std::move(target)),
          FLead(several ? "lumvex-scan: " + FTarget.Text() + ": " : "lumvex-scan: "),
          FSeveral(several) {}

    std::size_t Index() const { return FIndex; } // among the watch's networks
    const TNetworkTarget& Target() const { return FTarget; }
    const std::string& Lead() const { return FLead; }
    // What its printed events carry: its name when the watch has several, else nothing, so that
    // a network alone keeps the layout its events have always had.
    std::string Label() const { return FSeveral ? FTarget.Text() : std::string(); }
    // While it listens: where a device's last address in it is asked.
    std::optional<TDeviceRoute> Route(std::uint32_t address) const {
        if (!FWatch || !FTarget.Network.IndexOf(address))
            return std::nullopt;
        return TDeviceRoute{FScan->InterfaceName(), FWatch->Starter()};
    }
    // What its last scan found in use.
    std::vector<TWatchHost> Hosts() const { return WatchHostsOf(*FScan); }
    bool Watching() const { return FWatch != nullptr; }
    bool ScanFinished() const { return FScanFinished; }
    bool Failed() const { return FFailed; }

    // A scan of this network under way (rescans never overlap); null: it did not start.
    void Scanning(TScanSession* scan) {
        FScan = scan;
        FScanFinished = scan == nullptr;
        FScanStart = std::chrono::steady_clock::now();
    }

    // Stops listening: a history write under way is finished, and the end of main waits for it.
    void StopWatch() { FWatch.reset(); }
    // The network is given up: the others go on, and the watch ends 1.
    void Fail();

    void Failure(const TError& error) override {
        std::fprintf(stderr, "%s%s\n", FLead.c_str(), error.Reason.c_str());
    }

    void ProbeRunEnded() override { FProbeTook = std::chrono::steady_clock::now() - FScanStart; }

    void Finished() override;

    void WatchEvent(const TWatchEvent& event) override;
    void WatchSighted(std::uint32_t address, const TMacAddress& mac) override;

    void WatchNotice(const TWatchNotice& notice) override {
        const std::string& iface = FScan ? FScan->InterfaceName() : FTarget.Interface;
        const char* lead = FLead.c_str();
        switch (notice.Kind) {
        case TWatchNotice::TKind::LinkDown:
            std::fprintf(stderr, "%slink down (%s): listening paused until %s is back\n", lead,
                         notice.Reason.c_str(), iface.c_str());
            break;
        case TWatchNotice::TKind::LinkUp:
            std::fprintf(stderr, "%slink up: listening on %s again\n", lead, iface.c_str());
            break;
        case TWatchNotice::TKind::Dropping:
            std::fprintf(stderr, "%sdropping: %s\n", lead, notice.Reason.c_str());
            break;
        case TWatchNotice::TKind::Flood:
            std::fprintf(stderr, "%sflood: %s\n", lead, notice.Reason.c_str());
            break;
        case TWatchNotice::TKind::Failed:
            std::fprintf(stderr, "%slistening failed: %s\n", lead, notice.Reason.c_str());
            break;
        case TWatchNotice::TKind::History:
        case TWatchNotice::TKind::HistoryBack:
            std::fprintf(stderr, "%shistory: %s\n", lead, notice.Reason.c_str());
            break;
        }
    }

private:
    void StartWatch();

    TWatchPrinter& FPrinter;
    std::size_t FIndex = 0;
    TNetworkTarget FTarget;
    std::string FLead; // "lumvex-scan: ", and the network's name when there are several
    bool FSeveral = false;
    TScanSession* FScan = nullptr; // the printer's scans own it
    std::unique_ptr<TWatchSession> FWatch;
    std::chrono::steady_clock::time_point FScanStart;
    std::chrono::duration<double> FProbeTook{};
    bool FScanFinished = false; // the history's record of it too
    bool FFailed = false;
};

class TWatchPrinter {
public:
    TWatchPrinter(std::vector<TNetworkTarget> targets, TWatchCommand command)
        : FCommand(std::move(command)) {
        for (TNetworkTarget& target : targets)
            FNetworks.push_back(std::make_unique<TNetworkWatch>(
                *this, FNetworks.size(), std::move(target), targets.size() > 1));
    }

    ~TWatchPrinter() {
        if (FSignals >= 0)
            close(FSignals);
    }

    // The exit status: 0 after a stop signal when no network failed.
    int Run() {
        const sigset_t stopSignals = StopSignals();
        FSignals = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
        if (FSignals < 0) {
            std::perror("lumvex-scan: signalfd");
            return 1;
        }
        QSocketNotifier notifier(FSignals, QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [this] { Stop(); });
        if (FCommand.Syslog)
            openlog("lumvex-scan", LOG_PID, LOG_DAEMON);
        if (!StartExec() || !ReadDevices())
            return 1;
        if (FCommand.TestEvent)
            return SendTestEvent();
        if (!StartMetrics())
            return 1;
        if (!StartScans())
            return 1;
        QCoreApplication::exec();
        return FStatus;
    }

    const TWatchCommand& Command() const { return FCommand; }

    // What a network's scan found, for the figures of the watch's one network.
    void Scanned(const TScanSession& scan, std::chrono::duration<double> probeTook) {
        if (!FMetrics)
            return;
        FMetrics->Scanned(scan.Hosts(), probeTook, std::chrono::system_clock::now());
        WriteMetrics();
    }

    // An event of a network through every path the command names; the watch ends 1 when the
    // events cannot be written.
    void Event(const TWatchEvent& event, const TNetworkWatch& network) {
        if (!Deliver(event, network))
            End(1);
    }

    // A sender a network heard.
    void Sighted(const TNetworkWatch& network, std::uint32_t address, const TMacAddress& mac) {
        if (FDevices)
            FDevices->Sighted(network.Index(), address, mac);
    }

    // A network's rescan, once it listens.
    void Rescanned(const TNetworkWatch& network) {
        if (FDevices)
            FDevices->Rescanned(network.Index(), network.Hosts());
    }

    // A network given up: the watch ends 1 once none is left.
    void NetworkFailed() {
        if (std::all_of(FNetworks.begin(), FNetworks.end(),
                        [](const auto& network) { return network->Failed(); })) {
            End(1);
            return;
        }
        StartDevices();
    }

    // Beside ARP, what neighbour discovery says of IPv6 addresses: heard once per interface,
    // its events told by the first network that listens there. A link without IPv6 says
    // nothing of it.
    void ListenIPv6(const std::string& interface, TNetworkWatch& network);

    // Once a network listens, the rescans begin (if asked for), for every network at once.
    void Listening() {
        if (FCommand.IntervalSeconds > 0 && !FRescans.isActive()) {
            QObject::connect(&FRescans, &QTimer::timeout, [this] { Rescan(); });
            FRescans.start(FCommand.IntervalSeconds * 1000);
        }
        StartDevices();
    }

private:
    bool StartExec() {
        if (FCommand.Exec.empty())
            return true;
        if (access(FCommand.Exec.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "lumvex-scan: --exec: cannot run %s: %s\n", FCommand.Exec.c_str(),
                         std::strerror(errno));
            return false;
        }
        FExec = std::make_unique<TWatchExec>(FCommand.Exec, [](const std::string& line) {
            std::fprintf(stderr, "lumvex-scan: %s\n", line.c_str());
        });
        return true;
    }

    // An address of the list outside every network could never be heard.
    bool ReadDevices() {
        if (FCommand.WatchList.empty())
            return true;
        auto entries = ReadWatchList(FCommand.WatchList);
        if (!entries) {
            std::fprintf(stderr, "lumvex-scan: %s\n", entries.Reason().c_str());
            return false;
        }
        for (const TWatchListEntry& entry : *entries)
            if (entry.Address && !Holder(*entry.Address)) {
                std::fprintf(stderr, "lumvex-scan: %s: %s is not a host of %s\n",
                             FCommand.WatchList.c_str(), DottedHostOrder(*entry.Address).c_str(),
                             FNetworks.size() > 1 ? "any network watched"
                                                  : FNetworks.front()->Target().Text().c_str());
                return false;
            }
        FDevices = std::make_unique<TWatchDevices>(
            std::move(*entries), FCommand.Rate,
            [this](const TWatchEvent& event, std::optional<std::size_t> network) {
                const TNetworkWatch* holder = network ? FNetworks[*network].get() : nullptr;
                if (!holder)
                    holder = Holder(event.Address);
                Event(event, holder ? *holder : *FNetworks.front());
            },
            [this](const std::vector<TDeviceState>& devices) {
                if (FMetrics)
                    FMetrics->Devices(devices);
            },
            [this](std::optional<std::size_t> heardOn,
                   std::uint32_t address) -> std::optional<TDeviceRoute> {
                if (heardOn)
                    return FNetworks[*heardOn]->Route(address);
                for (const auto& network : FNetworks)
                    if (auto route = network->Route(address))
                        return route;
                return std::nullopt;
            });
        return true;
    }

    // The first network whose range holds the address; null when none does.
    const TNetworkWatch* Holder(std::uint32_t address) const {
        for (const auto& network : FNetworks)
            if (network->Target().Network.IndexOf(address))
                return network.get();
        return nullptr;
    }

    // The watch list begins with the first scans of every network, once all that are left
    // listen: a device found by any of them is there from the start.
    void StartDevices() {
        if (!FDevices || FDevicesStarted)
            return;
        std::vector<std::vector<TWatchHost>> inUse(FNetworks.size());
        for (const auto& network : FNetworks) {
            if (network->Failed())
                continue;
            if (!network->Watching())
                return;
            inUse[network->Index()] = network->Hosts();
        }
        FDevicesStarted = true;
        FDevices->Start(inUse);
    }

    // One test event of each network's address goes where events go; the metrics are written,
    // not served.
    int SendTestEvent() {
        if (!FCommand.MetricsFile.empty())
            FMetrics =
                std::make_unique<TScanMetrics>(FNetworks.front()->Target().Network, LUMVEX_VERSION);
        for (const auto& network : FNetworks) {
            const TWatchEvent event{.Kind = TWatchEventKind::Test,
                                    .Time = std::chrono::system_clock::now(),
                                    .Address = network->Target().Network.Anchor()};
            if (!Deliver(event, *network))
                return 1;
        }
        const auto deadline =
            std::chrono::steady_clock::now() + TWatchExec::RunLimit + std::chrono::seconds(1);
        if (!FRuns.WaitUntilIdle(deadline))
            return 1;
        const bool failed = FMetricsFailing || FJournalFailing || (FExec && FExec->Failing());
        if (!failed)
            std::fprintf(stderr, "lumvex-scan: the test event was sent\n");
        return failed ? 1 : 0;
    }

    // Every path the command names; false when the events cannot be written. The journal and
    // the program run always hear the network: as the metrics label it when it is the only
    // one, else as its events name it.
    bool Deliver(const TWatchEvent& event, const TNetworkWatch& network) {
        std::fputs(FormatWatchEvent(event, FCommand.Format, network.Label()).c_str(), stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::perror("lumvex-scan: the events could not be written");
            return false;
        }
        if (FCommand.Syslog)
            syslog(WatchLogPriority(event.Kind), "%s",
                   WatchLogMessage(event, network.Label()).c_str());
        const std::string name =
            network.Label().empty() ? network.Target().Network.Text() : network.Label();
        if (FCommand.Journal || UnderJournal())
            SendJournal(event, name);
        if (FExec)
            FExec->Run(event, name, FRuns.Starter());
        if (FMetrics) {
            FMetrics->Event(event);
            WriteMetrics();
        }
        return true;
    }

    // Said once when the journal refuses, and once when it takes events again.
    void SendJournal(const TWatchEvent& event, const std::string& network) {
        const auto sent = SendToJournal(WatchJournalFields(event, network));
        if (!sent && !std::exchange(FJournalFailing, true))
            std::fprintf(stderr, "lumvex-scan: %s\n", sent.Reason().c_str());
        if (sent && std::exchange(FJournalFailing, false))
            std::fprintf(stderr, "lumvex-scan: the journal takes the events again\n");
    }

    bool StartMetrics() {
        if (FCommand.MetricsFile.empty() && !FCommand.MetricsListen)
            return true;
        FMetrics =
            std::make_unique<TScanMetrics>(FNetworks.front()->Target().Network, LUMVEX_VERSION);
        if (!FCommand.MetricsListen)
            return true;
        auto server = TMetricsServer::Start(FCommand.MetricsListen->Address,
                                            FCommand.MetricsListen->Port, FMetrics->Registry());
        if (!server) {
            std::fprintf(stderr, "lumvex-scan: %s\n", server.Reason().c_str());
            return false;
        }
        FServer = std::move(*server);
        return true;
    }

    // A file that cannot be written is said once, and once when it can be again; the watch
    // goes on.
    void WriteMetrics() {
        if (FCommand.MetricsFile.empty())
            return;
        const auto written = WriteFileAtomically(FCommand.MetricsFile, FMetrics->Text());
        if (!written && !std::exchange(FMetricsFailing, true))
            std::fprintf(stderr, "lumvex-scan: metrics: %s\n", written.Reason().c_str());
        if (written && std::exchange(FMetricsFailing, false))
            std::fprintf(stderr, "lumvex-scan: metrics: %s written again\n",
                         FCommand.MetricsFile.c_str());
    }

    // A scan of every network not given up; false when none started.
    bool StartScans() {
        StartProcess(ArpCacheFlushCommand, 0);
        TScanOptions options;
        // Rescans only look at who answers.
        options.Names = FCommand.Names && !FScans;
        options.Probe.Rate = FCommand.Rate;
        options.Probe.Budget = FBudget;
        options.HistoryPath = DefaultHistoryPath();
        options.OpenService = SystemArpServiceOpener();
        options.ListenDhcp = DhcpWireThroughHelper;
        std::vector<TNetworkTarget> targets;
        std::vector<TNetworkWatch*> scanned;
        for (const auto& network : FNetworks)
            if (!network->Failed()) {
                targets.push_back(network->Target());
                scanned.push_back(network.get());
            }
        // The sessions of the last scans go: nothing may point at them.
        for (const auto& network : FNetworks)
            network->Scanning(nullptr);
        FScans.reset();
        FScans = std::make_unique<TNetworkScans>(
            targets, options, [&](std::size_t i) -> IScanView& { return *scanned[i]; });
        const auto started = FScans->Start();
        bool any = false;
        for (std::size_t i = 0; i < scanned.size(); ++i) {
            scanned[i]->Scanning(started[i] ? &(*FScans)[i] : nullptr);
            if (!started[i])
                std::fprintf(stderr, "%s%s\n", scanned[i]->Lead().c_str(),
                             started[i].Reason().c_str());
            // A network whose first scan did not start is never listened to; one whose did
            // is described once.
            if (!scanned[i]->Watching()) {
                if (started[i])
                    FCommand.Describe((*FScans)[i]);
                else
                    scanned[i]->Fail();
            }
            any = any || started[i].Ok();
        }
        return any;
    }

    // A rescan still running is left to finish: rescans never overlap.
    void Rescan() {
        if (std::any_of(FNetworks.begin(), FNetworks.end(),
                        [](const auto& network) { return !network->ScanFinished(); }))
            return;
        StartScans();
    }

    // A history write under way is finished: the end of main waits for it.
    void Stop() {
        FDevices.reset();
        for (const auto& network : FNetworks)
            network->StopWatch();
        std::fflush(stdout);
        if (FCommand.Syslog)
            closelog();
        End(std::any_of(FNetworks.begin(), FNetworks.end(),
                        [](const auto& network) { return network->Failed(); })
                ? 1
                : 0);
    }

    // The first status counts: what fails after it is a consequence.
    void End(int status) {
        if (!std::exchange(FEnded, true))
            FStatus = status;
        FRescans.stop();
        QCoreApplication::exit(FStatus);
    }

    TWatchCommand FCommand;
    // One count for every network and every rescan: networks behind one uplink share its
    // budget, and a rescan sooner than the rate's window after the last must not start it afresh.
    std::shared_ptr<TRequestBudget> FBudget = RunBudget(FCommand.Rate);
    // The --exec runs of every network's events: stopped when the watch ends, and joined by the
    // end of main.
    TWorkers FRuns;
    std::unique_ptr<TWatchExec> FExec;
    std::vector<std::unique_ptr<TNetworkWatch>> FNetworks;
    std::unique_ptr<TWatchDevices> FDevices; // probes on the networks' watch workers
    bool FDevicesStarted = false;
    std::unique_ptr<TNetworkScans> FScans; // the scans under way or last finished
    std::unique_ptr<TScanMetrics> FMetrics;
    std::unique_ptr<TMetricsServer> FServer; // serves FMetrics: declared after it
    // By interface; null where the helper could not run. After FNetworks: their events' sinks.
    std::map<std::string, std::unique_ptr<TIPv6Listening>> FIPv6;
    bool FMetricsFailing = false;
    bool FJournalFailing = false;
    int FSignals = -1; // signalfd of the stop signals
    QTimer FRescans;
    bool FEnded = false;
    int FStatus = 1; // the event loop ends only through End
};

void TWatchPrinter::ListenIPv6(const std::string& interface, TNetworkWatch& network) {
    if (FIPv6.contains(interface))
        return;
    auto listening = TIPv6Listening::Start(
        interface, [&network](const TWatchEvent& event) { network.WatchEvent(event); },
        [](const std::string& reason) {
            std::fprintf(stderr, "lumvex-scan: IPv6 listening ended: %s\n", reason.c_str());
        });
    if (!listening) {
        std::fprintf(stderr, "lumvex-scan: IPv6 addresses are not heard on %s: %s\n",
                     interface.c_str(), listening.Reason().c_str());
        FIPv6.emplace(interface, nullptr);
        return;
    }
    if (*listening)
        std::fprintf(stderr, "lumvex-scan: hearing IPv6 neighbour discovery on %s\n",
                     interface.c_str());
    FIPv6.emplace(interface, std::move(*listening));
}

void TNetworkWatch::Fail() {
    FFailed = true;
    FWatch.reset();
    FPrinter.NetworkFailed();
}

void TNetworkWatch::Finished() {
    FScanFinished = true;
    if (FScan->Unprobed() > 0) {
        std::fprintf(stderr, "%s%zu addresses could not be probed%s%s\n", FLead.c_str(),
                     FScan->Unprobed(), FScan->UnprobedReason().empty() ? "" : ": ",
                     FScan->UnprobedReason().c_str());
        // The first scan is what the watch compares with; a rescan with holes would make
        // every hole look gone.
        if (!FWatch)
            Fail();
        return;
    }
    FPrinter.Scanned(*FScan, FProbeTook);
    if (FWatch) {
        FWatch->Rescanned(WatchHostsOf(*FScan));
        FPrinter.Rescanned(*this);
        return;
    }
    StartWatch();
}

void TNetworkWatch::StartWatch() {
    TWatchOptions options;
    options.Listen.Interface = FScan->InterfaceName();
    options.Listen.Source = PermittedWatchSource();
    options.ListenDhcp = DhcpWireThroughHelper;
    options.HistoryPath = DefaultHistoryPath();
    options.Networks = WatchNetworksOf(*FScan);
    FWatch = std::make_unique<TWatchSession>(FTarget.Network, std::move(options), *this);
    if (const auto started = FWatch->Start(WatchHostsOf(*FScan)); !started) {
        std::fprintf(stderr, "%scannot listen on %s: %s\n", FLead.c_str(),
                     FScan->InterfaceName().c_str(), started.Reason().c_str());
        Fail();
        return;
    }
    const bool packets = FWatch->Source() == TWatchSource::Packets;
    const int interval = FPrinter.Command().IntervalSeconds;
    std::fprintf(stderr, "lumvex-scan: watching %s on %s: %s; %s\n", FTarget.Network.Text().c_str(),
                 FScan->InterfaceName().c_str(),
                 packets ? "every ARP packet (packet socket)"
                         : "the kernel's neighbour notices only (no CAP_NET_RAW: what this "
                           "machine's own traffic resolves)",
                 interval > 0 ? ("rescans every " + std::to_string(interval) + " s").c_str()
                              : "sends nothing");
    // Said once: the first scan has said it already when it could not hear DHCP either.
    if (!FWatch->DhcpUnheard().empty() && FScan->DhcpUnheard().empty())
        std::fprintf(stderr, "%sDHCP on the wire is not heard: %s\n", FLead.c_str(),
                     FWatch->DhcpUnheard().c_str());
    FPrinter.ListenIPv6(FScan->InterfaceName(), *this);
    FPrinter.Listening();
}

void TNetworkWatch::WatchEvent(const TWatchEvent& event) {
    FPrinter.Event(event, *this);
}

void TNetworkWatch::WatchSighted(std::uint32_t address, const TMacAddress& mac) {
    FPrinter.Sighted(*this, address, mac);
}

} // namespace

void BlockStopSignals() {
    const sigset_t stopSignals = StopSignals();
    // Threads inherit the mask of the thread that creates them. One left without it could take the
    // signal, and the default action would end the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
}

int RunWatch(std::vector<TNetworkTarget> targets, TWatchCommand command) {
    TWatchPrinter printer(std::move(targets), std::move(command));
    return printer.Run();
}
