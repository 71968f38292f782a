#include "LumvexScanWatch.h"

#include "IPv6Listening.h"

#include "platform/net/ProbeHelperDhcp.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Process.h"
#include "scan/NetworkScans.h"
#include "scan/WatchSession.h"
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
#include <csignal>
#include <cstdio>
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

// What an event is worth to log alerting.
int LogPriority(TWatchEventKind kind) {
    switch (kind) {
    case TWatchEventKind::Conflict:
    case TWatchEventKind::FlipFlop:
        return LOG_WARNING;
    case TWatchEventKind::Gone:
        return LOG_INFO;
    default:
        return LOG_NOTICE;
    }
}

class TWatchPrinter;

// One network of the watch: its first scan, its listening and its rescans' answers. Its events
// and messages carry its name when the watch has several networks.
class TNetworkWatch : public IScanView, public IWatchView {
public:
    TNetworkWatch(TWatchPrinter& printer, TNetworkTarget target, bool several)
        : FPrinter(printer), FTarget(std::move(target)),
          FLead(several ? "lumvex-scan: " + FTarget.Text() + ": " : "lumvex-scan: "),
          FSeveral(several) {}

    const TNetworkTarget& Target() const { return FTarget; }
    const std::string& Lead() const { return FLead; }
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
            FNetworks.push_back(
                std::make_unique<TNetworkWatch>(*this, std::move(target), targets.size() > 1));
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

    void Event(const TWatchEvent& event, const std::string& network) {
        std::fputs(FormatWatchEvent(event, FCommand.Format, network).c_str(), stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::perror("lumvex-scan: the events could not be written");
            End(1);
            return;
        }
        if (FCommand.Syslog)
            syslog(LogPriority(event.Kind), "%s", WatchLogMessage(event, network).c_str());
        if (FMetrics) {
            FMetrics->Event(event);
            WriteMetrics();
        }
    }

    // A network given up: the watch ends 1 once none is left.
    void NetworkFailed() {
        if (std::all_of(FNetworks.begin(), FNetworks.end(),
                        [](const auto& network) { return network->Failed(); }))
            End(1);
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
    }

private:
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
    std::vector<std::unique_ptr<TNetworkWatch>> FNetworks;
    std::unique_ptr<TNetworkScans> FScans; // the scans under way or last finished
    std::unique_ptr<TScanMetrics> FMetrics;
    std::unique_ptr<TMetricsServer> FServer; // serves FMetrics: declared after it
    // By interface; null where the helper could not run. After FNetworks: their events' sinks.
    std::map<std::string, std::unique_ptr<TIPv6Listening>> FIPv6;
    bool FMetricsFailing = false;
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
    // Alone, a network's events keep the layout they have always had.
    FPrinter.Event(event, FSeveral ? FTarget.Text() : std::string());
}

} // namespace

void BlockStopSignals() {
    const sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
}

int RunWatch(std::vector<TNetworkTarget> targets, TWatchCommand command) {
    TWatchPrinter printer(std::move(targets), std::move(command));
    return printer.Run();
}
