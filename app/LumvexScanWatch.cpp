#include "LumvexScanWatch.h"

#include "platform/system/Process.h"
#include "scan/WatchSession.h"
#include "scan/history/ScanHistory.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/signalfd.h>
#include <syslog.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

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

    void Run() {
        const sigset_t stopSignals = StopSignals();
        const int fd = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
        if (fd < 0) {
            std::perror("lumvex-scan: signalfd");
            _exit(1);
        }
        auto* notifier =
            new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [this] { Stop(); });
        if (FCommand.Syslog)
            openlog("lumvex-scan", LOG_PID, LOG_DAEMON);
        if (!StartScan())
            _exit(1);
        FCommand.Describe(*FScan);
        QCoreApplication::exec();
        _exit(1);
    }

private:
    bool StartScan() {
        StartProcess(ArpCacheFlushCommand, 0);
        TScanOptions options;
        // Rescans only look at who answers.
        options.Names = FCommand.Names && !FWatch;
        options.Probe.Rate = FCommand.Rate;
        options.Interface = FCommand.Interface;
        options.HistoryPath = DefaultHistoryPath();
        options.OpenService = SystemArpServiceOpener();
        options.ListenDhcp = OpenDhcpLinkOn;
        FScanFinished = false;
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

    void Finished() override {
        FScanFinished = true;
        if (FScan->Unprobed() > 0) {
            std::fprintf(stderr, "lumvex-scan: %zu addresses could not be probed%s%s\n",
                         FScan->Unprobed(), FScan->UnprobedReason().empty() ? "" : ": ",
                         FScan->UnprobedReason().c_str());
            // The first scan is what the watch compares with; a rescan with holes would make
            // every hole look gone.
            if (!FWatch)
                _exit(1);
            return;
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
        options.ListenDhcp = OpenDhcpLinkOn;
        options.HistoryPath = DefaultHistoryPath();
        options.Networks = WatchNetworksOf(*FScan);
        FWatch = std::make_unique<TWatchSession>(FTarget, std::move(options), *this);
        if (const auto started = FWatch->Start(WatchHostsOf(*FScan)); !started) {
            std::fprintf(stderr, "lumvex-scan: cannot listen on %s: %s\n",
                         FScan->InterfaceName().c_str(), started.Reason().c_str());
            _exit(1);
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
        if (FCommand.IntervalSeconds > 0) {
            auto* timer = new QTimer(QCoreApplication::instance());
            QObject::connect(timer, &QTimer::timeout, [this] { Rescan(); });
            timer->start(FCommand.IntervalSeconds * 1000);
        }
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
            _exit(1);
        }
        if (FCommand.Syslog)
            syslog(LogPriority(event.Kind), "%s", WatchLogMessage(event).c_str());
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
            std::fprintf(stderr, "lumvex-scan: history: %s\n", notice.Reason.c_str());
            break;
        }
    }

    [[noreturn]] void Stop() {
        FWatch.reset();
        std::fflush(stdout);
        if (FCommand.Syslog)
            closelog();
        // Workers are not waited for; end without running static destructors under them.
        _exit(0);
    }

    TScanTarget FTarget;
    TWatchCommand FCommand;
    std::unique_ptr<TScanSession> FScan;
    std::unique_ptr<TWatchSession> FWatch;
    bool FScanFinished = false; // the history's record of it too
};

} // namespace

void BlockStopSignals() {
    const sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
}

void RunWatch(TScanTarget target, TWatchCommand command) {
    // Held to the end: workers are not waited for, so it must not go under them.
    auto* printer = new TWatchPrinter(std::move(target), std::move(command));
    printer->Run();
    _exit(1);
}
