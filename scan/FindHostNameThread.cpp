#include "scan/FindHostNameThread.h"

#include "platform/net/NameService.h"
#include "platform/system/MsgWindow.h"
#include "scan/CheckIPs.h"
#include "scan/ResultCells.h"
#include "scan/func.h"

#include <arpa/inet.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace {

using namespace std::chrono_literals;

// How often a waiting worker looks at its stop request.
constexpr auto StopCheck = 50ms;
// Up to 254 lookups run at once; each needs what the resolver and the NSS modules put on the
// stack, far less than the default 8 MiB.
constexpr std::size_t LookupStack = 1024 * 1024;

// What the lookups of one pass have found. Shared by the worker and its helpers, so a helper
// that outlives a stopped worker writes into a board nobody reads any more.
class TNameBoard {
public:
    struct THost {
        bool DnsDone = false;
        std::optional<std::string> Dns, Mdns, Netbios;
    };

    void SetDns(int host, std::optional<std::string> name) {
        std::lock_guard guard(FLock);
        FHosts[Index(host)].Dns = std::move(name);
        FHosts[Index(host)].DnsDone = true;
        FChanged.notify_all();
    }
    // Trimmed as a DNS name is; a name of blanks alone names nothing.
    void SetDevice(const TDeviceName& name) {
        const int host = static_cast<int>(ntohl(name.Address) & 0xFF);
        std::string trimmed = Trim(name.Name);
        if (host < 1 || host > HostCount || trimmed.empty())
            return;
        std::lock_guard guard(FLock);
        auto& slot = name.Source == TDeviceNameSource::Mdns ? FHosts[Index(host)].Mdns
                                                            : FHosts[Index(host)].Netbios;
        if (!slot)
            slot = std::move(trimmed);
        FChanged.notify_all();
    }
    void SetDevicesDone() {
        std::lock_guard guard(FLock);
        FDevicesDone = true;
        FChanged.notify_all();
    }

    // The host's name and its source once the preference is settled, waiting at most a slice.
    std::optional<std::pair<std::string, TNameSource>> Decided(int host) {
        std::unique_lock lock(FLock);
        std::optional<std::pair<std::string, TNameSource>> decided;
        FChanged.wait_for(lock, StopCheck, [&] { return (decided = Settle(host)).has_value(); });
        return decided;
    }

    std::atomic<bool> Abandoned{false};

private:
    static std::size_t Index(int host) { return static_cast<std::size_t>(host - 1); }

    std::optional<std::pair<std::string, TNameSource>> Settle(int host) const {
        const THost& h = FHosts[Index(host)];
        if (!h.DnsDone)
            return std::nullopt;
        if (h.Dns)
            return std::pair(*h.Dns, TNameSource::Dns);
        if (h.Mdns)
            return std::pair(*h.Mdns, TNameSource::Mdns);
        if (!FDevicesDone)
            return std::nullopt; // an mDNS answer may still come
        if (h.Netbios)
            return std::pair(*h.Netbios, TNameSource::Netbios);
        return std::pair(std::string(), TNameSource::Address);
    }

    std::mutex FLock;
    std::condition_variable FChanged;
    std::array<THost, HostCount> FHosts{};
    bool FDevicesDone = false;
};

// The trimmed reverse name, nullopt when there is none or it is blank.
std::optional<std::string> DnsName(std::uint32_t address) {
    if (auto name = Resolver().Reverse(address)) {
        std::string trimmed = Trim(*name);
        if (!trimmed.empty())
            return trimmed;
    }
    return std::nullopt;
}

class TReverseLookupThread : public TThread {
public:
    TReverseLookupThread(std::shared_ptr<TNameBoard> board, int host, std::uint32_t address)
        : FBoard(std::move(board)), FHost(host), FAddress(address) {
        StackSize = LookupStack;
    }

protected:
    void Execute() override { FBoard->SetDns(FHost, DnsName(FAddress)); }

private:
    std::shared_ptr<TNameBoard> FBoard;
    int FHost;
    std::uint32_t FAddress;
};

class TDeviceNameThread : public TThread {
public:
    TDeviceNameThread(std::shared_ptr<TNameBoard> board, TDeviceNameRequest request)
        : FBoard(std::move(board)), FRequest(std::move(request)) {}

protected:
    void Execute() override {
        DeviceNameService().Query(
            FRequest, [this](const TDeviceName& name) { FBoard->SetDevice(name); },
            FBoard->Abandoned);
        FBoard->SetDevicesDone();
    }

private:
    std::shared_ptr<TNameBoard> FBoard;
    TDeviceNameRequest FRequest;
};

// Starts a free-on-terminate helper; false when no thread could be made.
bool StartHelper(TThread* helper) {
    helper->FreeOnTerminate = true;
    if (helper->Resume())
        return true;
    delete helper;
    return false;
}

std::uint32_t HostAddress(int host) {
    return inet_addr((ScanPrefix + std::to_string(host)).c_str());
}

} // namespace

const char* NameSourceText(TNameSource source) {
    switch (source) {
    case TNameSource::Dns:
        return "dns";
    case TNameSource::Mdns:
        return "mdns";
    case TNameSource::Netbios:
        return "netbios";
    case TNameSource::Address:
        break;
    }
    return "address";
}

void TFindHostNameThread::Execute() {
    auto board = std::make_shared<TNameBoard>();
    std::array<bool, HostCount> lookHere{}; // no helper could be made: looked up in turn
    std::vector<int> hosts;
    for (int n = 1; n <= HostCount; ++n) {
        if (CheckedFlags[n - 1].load(std::memory_order_acquire) == 0)
            continue;
        hosts.push_back(n);
        lookHere[n - 1] = !StartHelper(new TReverseLookupThread(board, n, HostAddress(n)));
    }
    if (hosts.empty() || !StartHelper(new TDeviceNameThread(board, FDevices)))
        board->SetDevicesDone();

    for (const int n : hosts) {
        if (lookHere[n - 1] && !Terminated())
            board->SetDns(n, DnsName(HostAddress(n)));
        std::optional<std::pair<std::string, TNameSource>> name;
        while (!name && !Terminated())
            name = board->Decided(n);
        if (Terminated())
            break;
        if (name->second == TNameSource::Address)
            name->first = ScanPrefix + std::to_string(n);
        COPYDATASTRUCT data;
        data.dwData = static_cast<std::uintptr_t>(name->second);
        data.cbData = static_cast<std::uint32_t>(name->first.size());
        data.lpData = name->first.data();
        // Sent, not posted: the name's bytes stay valid until the window has copied them.
        SendMessage(FWnd, WM_COPYDATA, n, reinterpret_cast<LPARAM>(&data));
    }
    // Nothing waits for the device questions any more.
    board->Abandoned = true;
    if (!Terminated())
        PostMessage(FWnd, WM_FINDHOST_END, 0, 0);
}

TThreadRef StartFindHostPass(HWND wnd, const TResultCells& cells) {
    TDeviceNameRequest devices;
    for (int n = 1; n <= HostCount; ++n) {
        const std::string& text = cells.Text(n);
        auto& flag = CheckedFlags[n - 1];
        if (!text.empty())
            flag.store(text.front() == '*' ? 1 : 0, std::memory_order_relaxed);
        else if (flag.load(std::memory_order_relaxed) == FlagUnprobed)
            flag.store(0, std::memory_order_relaxed); // never probed: nothing to name
        // Otherwise an empty cell keeps its flag: its result is still queued, so it counts
        // as in use and is looked up.
        if (flag.load(std::memory_order_relaxed) == 0)
            continue;
        devices.InUse.push_back(HostAddress(n));
        // Only a present-tense answer from the wire puts the host on the scanned link now.
        const TProbeResult& probe = HostResults[n - 1];
        if (probe.Outcome == TProbeOutcome::Answered && !probe.CacheAge)
            devices.Answered.push_back(HostAddress(n));
    }
    auto* worker = new TFindHostNameThread;
    worker->FWnd = wnd;
    worker->FDevices = std::move(devices);
    worker->FreeOnTerminate = true;
    TThreadRef ref = worker->Ref();
    if (!worker->Resume()) {
        delete worker;
        PostMessage(wnd, WM_FINDHOST_END, 0, 0);
        return {};
    }
    return ref;
}
