#include "scan/CheckIPs.h"

#include "platform/system/MsgWindow.h"
#include "scan/CheckIPThread.h"
#include "scan/func.h"

#include <arpa/inet.h>

#include <mutex>

std::string& ScanPrefix = *new std::string;
std::atomic<std::uint8_t> CheckedFlags[HostCount];
TProbeResult (&HostResults)[HostCount] = *new TProbeResult[1][HostCount];

namespace {
std::mutex OpenerLock;
TArpServiceOpener Opener; // under OpenerLock

std::shared_ptr<IArpService> OpenRunService(std::string& error) {
    TArpServiceOpener opener;
    {
        std::lock_guard guard(OpenerLock);
        opener = Opener;
    }
    if (opener)
        return opener(error);
    TArpServiceOpen open = OpenArpService();
    error = open.Error;
    return std::move(open.Service);
}

// Whether any host of the scan's /24 lies on a directly connected subnet.
bool ReachesAnyHost(const IArpService& service) {
    for (int n = 1; n <= HostCount; ++n)
        if (service.InterfaceFor(inet_addr((ScanPrefix + std::to_string(n)).c_str())))
            return true;
    return false;
}
} // namespace

void DeriveScanPrefix(const std::string& text) {
    // Built from the values the check read, never from the text: the probe reads "010" as
    // octal and cannot read "$0a" or "-0" at all, so the text's own digits would name another
    // network than the one that was checked.
    const TIPFormat format = ReadIPFormat(text);
    if (format.Code != 0)
        return;
    const auto& v = format.Values;
    ScanPrefix =
        std::to_string(v[0]) + '.' + std::to_string(v[1]) + '.' + std::to_string(v[2]) + '.';
}

void SetArpServiceOpener(TArpServiceOpener opener) {
    std::lock_guard guard(OpenerLock);
    Opener = std::move(opener);
}

void SetArpService(std::shared_ptr<IArpService> service, std::string error) {
    SetArpServiceOpener([service, error](std::string& errorText) {
        errorText = error;
        return service;
    });
}

bool IsIPInUse(IArpService& service, const std::string& address, TProbeResult* detail) {
    // Text inet_addr rejects is probed as 255.255.255.255, which lies on no connected subnet.
    const TProbeResult result = service.Probe(inet_addr(address.c_str()));
    if (detail)
        *detail = result;
    return result.Outcome == TProbeOutcome::Answered;
}

bool IsIPInUse(const std::string& address, TProbeResult* detail) {
    std::string error;
    if (auto service = OpenRunService(error))
        return IsIPInUse(*service, address, detail);
    if (detail) {
        *detail = {TProbeOutcome::Failed, std::nullopt};
        detail->Error = error;
    }
    return false;
}

void TRunProgress::HostFinished() {
    if (Finished.fetch_add(1, std::memory_order_acq_rel) + 1 == HostCount)
        PostMessage(Wnd, WM_CHECKIP_END, 0, 0);
}

TRunStart StartCheckIPRun(HWND wnd) {
    TRunStart start;
    // Opened at every run, so a changed address or network is seen; a failed open is not kept.
    start.Service = OpenRunService(start.Error);
    if (!start.Service)
        return start;
    if (!ReachesAnyHost(*start.Service)) {
        start.NotConnected = true;
        start.Error =
            ScanPrefix + "0/24 is not directly connected to this machine: nothing was probed";
        start.Service.reset();
        return start;
    }
    start.Started = true;
    const auto progress = std::make_shared<TRunProgress>(wnd);
    for (int n = 1; n <= HostCount; ++n) {
        CheckedFlags[n - 1].store(0, std::memory_order_relaxed);
        HostResults[n - 1] = {};
        auto* worker = new TCheckIPThread;
        worker->FWnd = wnd;
        worker->FHostNo = n;
        worker->FService = start.Service;
        worker->FProgress = progress;
        worker->FreeOnTerminate = true;
        if (!worker->Resume()) {
            // Counted as finished so the run still completes and the search comes back.
            delete worker;
            HostResults[n - 1].Error = "no thread could be started for the probe";
            CheckedFlags[n - 1].store(FlagUnprobed, std::memory_order_release);
            progress->HostFinished();
            ++start.Unstarted;
        }
    }
    return start;
}

bool IsCheckIPRunComplete() {
    for (const auto& flag : CheckedFlags)
        if (flag.load(std::memory_order_acquire) == 0)
            return false;
    return true;
}

std::vector<TCacheAnswer> CacheOnlyHosts() {
    std::vector<TCacheAnswer> hosts;
    for (int n = 1; n <= HostCount; ++n) {
        const TProbeResult& result = HostResults[n - 1];
        if (CheckedFlags[n - 1].load(std::memory_order_acquire) == FlagProbed &&
            result.Outcome == TProbeOutcome::Answered && result.CacheAge)
            hosts.push_back({n, *result.CacheAge});
    }
    return hosts;
}

std::string UnprobedReason() {
    for (int i = 0; i < HostCount; ++i)
        if (CheckedFlags[i].load(std::memory_order_acquire) == FlagUnprobed &&
            !HostResults[i].Error.empty())
            return HostResults[i].Error;
    return {};
}

int CountUnprobedHosts() {
    int count = 0;
    for (const auto& flag : CheckedFlags)
        count += flag.load(std::memory_order_acquire) == FlagUnprobed;
    return count;
}
