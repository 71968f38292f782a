#include "scan/CheckIPs.h"

#include "platform/system/MsgWindow.h"
#include "scan/CheckIPThread.h"
#include "scan/func.h"

#include <arpa/inet.h>

#include <mutex>

std::string& ScanPrefix = *new std::string;
std::atomic<std::uint8_t> CheckedFlags[HostCount];
TProbeResult HostResults[HostCount];

namespace {
std::mutex ServiceLock;
std::atomic<IArpService*> Service{nullptr};
bool ServiceOpened = false; // under ServiceLock; a failed open is not retried
std::string ServiceError;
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

IArpService* ArpService(std::string* error) {
    if (IArpService* service = Service.load(std::memory_order_acquire))
        return service;
    std::lock_guard guard(ServiceLock);
    if (!ServiceOpened) {
        ServiceOpened = true;
        auto opened = OpenArpService();
        ServiceError = opened.Error;
        // Never freed: probe workers are not waited for at exit.
        Service.store(opened.Service.release(), std::memory_order_release);
    }
    if (error)
        *error = ServiceError;
    return Service.load();
}

void SetArpService(std::unique_ptr<IArpService> service, std::string error) {
    std::lock_guard guard(ServiceLock);
    ServiceOpened = true;
    ServiceError = std::move(error);
    Service.store(service.release(), std::memory_order_release); // the old one may be in use
}

bool IsIPInUse(const std::string& address, TProbeResult* detail) {
    // Text inet_addr rejects is probed as 255.255.255.255, which lies on no connected subnet.
    const std::uint32_t addr = inet_addr(address.c_str());
    IArpService* service = ArpService();
    TProbeResult result;
    result.Outcome = TProbeOutcome::Failed;
    if (service)
        result = service->Probe(addr);
    if (detail)
        *detail = result;
    return result.Outcome == TProbeOutcome::Answered;
}

void TRunProgress::HostFinished() {
    if (Finished.fetch_add(1, std::memory_order_acq_rel) + 1 == HostCount)
        PostMessage(Wnd, WM_CHECKIP_END, 0, 0);
}

TRunStart StartCheckIPRun(HWND wnd) {
    TRunStart start;
    if (!ArpService(&start.Error))
        return start;
    start.Started = true;
    const auto progress = std::make_shared<TRunProgress>(wnd);
    for (int n = 1; n <= HostCount; ++n) {
        CheckedFlags[n - 1].store(0, std::memory_order_relaxed);
        HostResults[n - 1] = {};
        auto* worker = new TCheckIPThread;
        worker->FWnd = wnd;
        worker->FHostNo = n;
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
