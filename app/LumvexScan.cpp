// lumvex-scan: the scan engine from a terminal.
#include "platform/net/LocalAddress.h"
#include "platform/net/NetRawCapability.h"
#include "platform/system/MsgWindow.h"
#include "platform/system/Thread.h"
#include "scan/CheckIPs.h"
#include "scan/FindHostNameThread.h"
#include "scan/NameText.h"
#include "scan/ResultCells.h"
#include "scan/func.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

struct TOptions {
    bool All = false;
    bool Names = true;
    std::optional<std::string> Address; // an empty one given is refused, not the default
};

const char* Usage = "usage: lumvex-scan [--all] [--no-names] [ADDRESS]\n"
                    "Probes hosts 1 to 254 of ADDRESS's /24 with ARP (default: the local address)\n"
                    "and prints ADDRESS<TAB>STATE<TAB>MAC<TAB>NAME<TAB>SOURCE per address,\n"
                    "ascending; SOURCE: dns, mdns, netbios or address (no name found).\n"
                    "  --all       also list free addresses\n"
                    "  --no-names  skip the host-name lookups\n";

void ReportCannotProbe(const std::string& error) {
    std::fprintf(stderr, "lumvex-scan: the ARP probe cannot work here: %s\n", error.c_str());
}

std::string FormatMac(const TMacAddress& mac) {
    if (mac == TMacAddress{})
        return {};
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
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

    void Print() const {
        for (int n = 1; n <= HostCount; ++n) {
            const TCellView cell = ReadCell(FCells.Text(n));
            const char* state = cell.State == TCellState::InUse  ? "in-use"
                                : cell.State == TCellState::Free ? "free"
                                                                 : "unknown";
            if (!FOptions.All && cell.State != TCellState::InUse)
                continue;
            const std::string mac = cell.State == TCellState::InUse
                                        ? FormatMac(HostResults[n - 1].Mac.value_or(TMacAddress{}))
                                        : std::string();
            const auto source = FSources.find(n);
            std::printf("%s%d\t%s\t%s\t%s\t%s\n", ScanPrefix.c_str(), n, state, mac.c_str(),
                        EscapeName(cell.Name).c_str(),
                        source == FSources.end() ? "" : NameSourceText(source->second));
        }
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
            FSources[static_cast<int>(message.WParam)] = static_cast<TNameSource>(data->dwData);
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
    std::map<int, TNameSource> FSources;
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
        char self[4096] = {};
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        std::fprintf(stderr, "lumvex-scan: for the fast method run: sudo setcap cap_net_raw+p %s\n",
                     length > 0 ? self : "lumvex-scan");
    }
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
    QCoreApplication app(argc, argv);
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

    StartProcess(ArpCacheFlushCommand, 0);

    TScan scan(options);
    if (!scan.Start())
        return 1;
    Describe(scan.Service());
    app.exec();
    scan.Print();
    // Results that never reached their reader are a failed run, not a quiet success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "lumvex-scan: the results could not be written: %s\n",
                     std::strerror(errno));
        _exit(1);
    }
    // Workers are not waited for; end without running static destructors under them.
    _exit(scan.ExitCode());
}
