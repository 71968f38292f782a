#include "LumvexScanWatch.h"

#include "IPv6Listening.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/Process.h"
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

#include <csignal>
#include <cstdio>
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

class TWatchPrinter : public IScanView, public IWatchView {
public:
    TWatchPrinter(TScanTarget target, TWatchCommand command)
        : FTarget(std::move(target)), FCommand(std::move(command)) {}

    ~TWatchPrinter() override {
        if (FSignals >= 0)
            close(FSignals);
    }

    // The exit status: 0 after a stop signal.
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
        if (!StartScan())
            return 1;
        FCommand.Describe(*FScan);
        QCoreApplication::exec();
        return FStatus;
    }

private:
    bool StartMetrics() {
        if (FCommand.MetricsFile.empty() && !FCommand.MetricsListen)
            return true;
        FMetrics = std::make_unique<TScanMetrics>(FTarget, LUMVEX_VERSION);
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

    bool StartScan() {
        StartProcess(ArpCacheFlushCommand, 0);
        TScanOptions options;
        // Rescans only look at who answers.
        options.Names = FCommand.Names && !FWatch;
        options.Probe.Rate = FCommand.Rate;
        options.Interface = FCommand.Interface;
        options.HistoryPath = DefaultHistoryPath();
        options.OpenService = SystemArpServiceOpener();
        FScanFinished = false;
        FScanStart = std::chrono::steady_clock::now();
        FScan = std::make_unique<TScanSession>(FTarget, std::move(options), *this);
        if (const auto started = FScan->Start(); !started) {
            std::fprintf(stderr, "lumvex-scan: %s\n", started.Reason().c_str());
            return false;
        }
        return true;
    }

    void Failure(const TError& error) override {
        std::fprintf(stderr, "lumvex-scan: %s\n", error.Reason.c_str());
    }

    void ProbeRunEnded() override { FProbeTook = std::chrono::steady_clock::now() - FScanStart; }

    void Finished() override {
        FScanFinished = true;
        if (FScan->Unprobed() > 0) {
            std::fprintf(stderr, "lumvex-scan: %zu addresses could not be probed%s%s\n",
                         FScan->Unprobed(), FScan->UnprobedReason().empty() ? "" : ": ",
                         FScan->UnprobedReason().c_str());
            // The first scan is what the watch compares with; a rescan with holes would make
            // every hole look gone.
            if (!FWatch)
                End(1);
            return;
        }
        if (FMetrics) {
            FMetrics->Scanned(FScan->Hosts(), FProbeTook, std::chrono::system_clock::now());
            WriteMetrics();
        }
        if (FWatch) {
            FWatch->Rescanned(WatchHostsOf(*FScan));
            return;
        }
        StartWatch();
    }

    void StartWatch() {
        TWatchOptions options;
        options.Listen.Interface = FScan->InterfaceName();
        options.Listen.Source = PermittedWatchSource();
        options.HistoryPath = DefaultHistoryPath();
        options.Networks = WatchNetworksOf(*FScan);
        FWatch = std::make_unique<TWatchSession>(FTarget, std::move(options), *this);
        if (const auto started = FWatch->Start(WatchHostsOf(*FScan)); !started) {
            std::fprintf(stderr, "lumvex-scan: cannot listen on %s: %s\n",
                         FScan->InterfaceName().c_str(), started.Reason().c_str());
            End(1);
            return;
        }
        const bool packets = FWatch->Source() == TWatchSource::Packets;
        std::fprintf(
            stderr, "lumvex-scan: watching %s on %s: %s; %s\n", FTarget.Text().c_str(),
            FScan->InterfaceName().c_str(),
            packets ? "every ARP packet (packet socket)"
                    : "the kernel's neighbour notices only (no CAP_NET_RAW: what this "
                      "machine's own traffic resolves)",
            FCommand.IntervalSeconds > 0
                ? ("rescans every " + std::to_string(FCommand.IntervalSeconds) + " s").c_str()
                : "sends nothing");
        StartIPv6Listening();
        if (FCommand.IntervalSeconds > 0) {
            QObject::connect(&FRescans, &QTimer::timeout, [this] { Rescan(); });
            FRescans.start(FCommand.IntervalSeconds * 1000);
        }
    }

    // Beside ARP, what neighbour discovery says of IPv6 addresses; a link without IPv6 says
    // nothing of it.
    void StartIPv6Listening() {
        const std::string& iface = FScan->InterfaceName();
        auto listening = TIPv6Listening::Start(
            iface, [this](const TWatchEvent& event) { WatchEvent(event); },
            [](const std::string& reason) {
                std::fprintf(stderr, "lumvex-scan: IPv6 listening ended: %s\n", reason.c_str());
            });
        if (!listening) {
            std::fprintf(stderr, "lumvex-scan: IPv6 addresses are not heard: %s\n",
                         listening.Reason().c_str());
            return;
        }
        if ((FIPv6 = std::move(*listening)))
            std::fprintf(stderr, "lumvex-scan: hearing IPv6 neighbour discovery on %s\n",
                         iface.c_str());
    }

    // A rescan still running is left to finish: rescans never overlap.
    void Rescan() {
        if (FScan && !FScanFinished)
            return;
        FScan.reset();
        if (!StartScan())
            FScan.reset();
    }

    void WatchEvent(const TWatchEvent& event) override {
        std::fputs(FormatWatchEvent(event, FCommand.Format).c_str(), stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::perror("lumvex-scan: the events could not be written");
            End(1);
            return;
        }
        if (FCommand.Syslog)
            syslog(LogPriority(event.Kind), "%s", WatchLogMessage(event).c_str());
        if (FMetrics) {
            FMetrics->Event(event);
            WriteMetrics();
        }
    }

    void WatchNotice(const TWatchNotice& notice) override {
        const std::string& iface = FScan ? FScan->InterfaceName() : FCommand.Interface;
        switch (notice.Kind) {
        case TWatchNotice::TKind::LinkDown:
            std::fprintf(stderr, "lumvex-scan: link down (%s): listening paused until %s is back\n",
                         notice.Reason.c_str(), iface.c_str());
            break;
        case TWatchNotice::TKind::LinkUp:
            std::fprintf(stderr, "lumvex-scan: link up: listening on %s again\n", iface.c_str());
            break;
        case TWatchNotice::TKind::Dropping:
            std::fprintf(stderr, "lumvex-scan: dropping: %s\n", notice.Reason.c_str());
            break;
        case TWatchNotice::TKind::Flood:
            std::fprintf(stderr, "lumvex-scan: flood: %s\n", notice.Reason.c_str());
            break;
        case TWatchNotice::TKind::Failed:
            std::fprintf(stderr, "lumvex-scan: listening failed: %s\n", notice.Reason.c_str());
            break;
        case TWatchNotice::TKind::History:
        case TWatchNotice::TKind::HistoryBack:
            std::fprintf(stderr, "lumvex-scan: history: %s\n", notice.Reason.c_str());
            break;
        }
    }

    // A history write under way is finished: the end of main waits for it.
    void Stop() {
        FWatch.reset();
        std::fflush(stdout);
        if (FCommand.Syslog)
            closelog();
        End(0);
    }

    // The first status counts: what fails after it is a consequence.
    void End(int status) {
        if (!std::exchange(FEnded, true))
            FStatus = status;
        FRescans.stop();
        QCoreApplication::exit(FStatus);
    }

    TScanTarget FTarget;
    TWatchCommand FCommand;
    std::unique_ptr<TScanSession> FScan;
    std::unique_ptr<TWatchSession> FWatch;
    std::unique_ptr<TScanMetrics> FMetrics;
    std::unique_ptr<TMetricsServer> FServer; // serves FMetrics: declared after it
    std::unique_ptr<TIPv6Listening> FIPv6;
    bool FMetricsFailing = false;
    std::chrono::steady_clock::time_point FScanStart;
    std::chrono::duration<double> FProbeTook{};
    bool FScanFinished = false; // the history's record of it too
    int FSignals = -1;          // signalfd of the stop signals
    QTimer FRescans;
    bool FEnded = false;
    int FStatus = 1; // the event loop ends only through End
};

} // namespace

void BlockStopSignals() {
    const sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
}

int RunWatch(TScanTarget target, TWatchCommand command) {
    TWatchPrinter printer(std::move(target), std::move(command));
    return printer.Run();
}
