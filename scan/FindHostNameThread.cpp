#include "scan/FindHostNameThread.h"

#include "platform/net/NameService.h"
#include "platform/system/MsgWindow.h"
#include "scan/AddressFormat.h"
#include "scan/ScanMessages.h"
#include "scan/ScanSession.h"

#include <arpa/inet.h>

#include <array>
#include <map>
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
        std::optional<std::string> Dns, Mdns, Upnp, Netbios;
    };

    explicit TNameBoard(const std::vector<TNameHost>& hosts) : FHosts(hosts.size()) {
        for (std::size_t i = 0; i < hosts.size(); ++i)
            FSlots.emplace(hosts[i].Address, i);
    }

    void SetDns(std::size_t host, std::optional<std::string> name) {
        std::lock_guard guard(FLock);
        FHosts[host].Dns = std::move(name);
        FHosts[host].DnsDone = true;
        FChanged.notify_all();
    }
    // Trimmed as a DNS name is; a name of blanks alone names nothing.
    void SetDevice(const TDeviceName& name) {
        const auto slot = FSlots.find(name.Address);
        std::string trimmed = Trim(name.Name);
        if (slot == FSlots.end() || trimmed.empty())
            return;
        const std::size_t host = slot->second;
        std::lock_guard guard(FLock);
        THost& h = FHosts[host];
        auto& found = name.Source == TDeviceNameSource::Mdns   ? h.Mdns
                      : name.Source == TDeviceNameSource::Upnp ? h.Upnp
                                                               : h.Netbios;
        if (!found)
            found = std::move(trimmed);
        FChanged.notify_all();
    }
    void SetDevicesDone() {
        std::lock_guard guard(FLock);
        FDevicesDone = true;
        FChanged.notify_all();
    }

    // The host's name and its source once the preference is settled, waiting at most a slice.
    std::optional<std::pair<std::string, TNameSource>> Decided(std::size_t host) {
        std::unique_lock lock(FLock);
        std::optional<std::pair<std::string, TNameSource>> decided;
        FChanged.wait_for(lock, StopCheck, [&] { return (decided = Settle(host)).has_value(); });
        return decided;
    }

    std::atomic<bool> Abandoned{false};

private:
    std::optional<std::pair<std::string, TNameSource>> Settle(int host) const {
        const THost& h = FHosts[host];
        if (!h.DnsDone)
            return std::nullopt;
        if (h.Dns)
            return std::pair(*h.Dns, TNameSource::Dns);
        if (h.Mdns)
            return std::pair(*h.Mdns, TNameSource::Mdns);
        if (!FDevicesDone)
            return std::nullopt; // an mDNS answer may still come
        if (h.Upnp)
            return std::pair(*h.Upnp, TNameSource::Upnp);
        if (h.Netbios)
            return std::pair(*h.Netbios, TNameSource::Netbios);
        return std::pair(std::string(), TNameSource::Address);
    }

    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<THost> FHosts;
    std::map<std::uint32_t, std::size_t> FSlots; // address to its place in FHosts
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
    TReverseLookupThread(std::shared_ptr<TNameBoard> board, std::size_t host, std::uint32_t address)
        : FBoard(std::move(board)), FHost(host), FAddress(address) {
        StackSize = LookupStack;
    }

protected:
    void Execute() override { FBoard->SetDns(FHost, DnsName(FAddress)); }

private:
    std::shared_ptr<TNameBoard> FBoard;
    std::size_t FHost;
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

} // namespace

const char* NameSourceText(TNameSource source) {
    switch (source) {
    case TNameSource::Dns:
        return "dns";
    case TNameSource::Mdns:
        return "mdns";
    case TNameSource::Netbios:
        return "netbios";
    case TNameSource::Upnp:
        return "upnp";
    case TNameSource::Address:
        break;
    }
    return "address";
}

void TFindHostNameThread::Execute() {
    auto board = std::make_shared<TNameBoard>(FHosts);
    TDeviceNameRequest devices;
    std::vector<bool> lookHere(FHosts.size()); // no helper could be made: looked up in turn
    for (std::size_t i = 0; i < FHosts.size(); ++i) {
        devices.InUse.push_back(FHosts[i].Address);
        if (FHosts[i].Answered)
            devices.Answered.push_back(FHosts[i].Address);
        lookHere[i] = !StartFreeOnTerminate(new TReverseLookupThread(board, i, FHosts[i].Address));
    }
    if (FHosts.empty() || !StartFreeOnTerminate(new TDeviceNameThread(board, std::move(devices))))
        board->SetDevicesDone();

    for (std::size_t i = 0; i < FHosts.size(); ++i) {
        if (lookHere[i] && !Terminated())
            board->SetDns(i, DnsName(FHosts[i].Address));
        std::optional<std::pair<std::string, TNameSource>> name;
        while (!name && !Terminated())
            name = board->Decided(i);
        if (Terminated())
            break;
        if (name->second == TNameSource::Address)
            name->first = DottedHostOrder(FromWire(FHosts[i].Address));
        PostMessage(FRun->Wnd, WM_FINDHOST_NAME,
                    TNameEvent{FHosts[i].Index, std::move(name->first), name->second});
    }
    // Nothing waits for the device questions any more.
    board->Abandoned = true;
    if (!Terminated())
        PostMessage(FRun->Wnd, WM_FINDHOST_END, 0, 0);
}

TThreadRef StartFindHostPass(std::shared_ptr<const TScanRun> run, std::vector<TNameHost> hosts) {
    const HWND wnd = run->Wnd;
    auto* worker = new TFindHostNameThread;
    worker->FRun = std::move(run);
    worker->FHosts = std::move(hosts);
    TThreadRef ref = worker->Ref();
    if (!StartFreeOnTerminate(worker)) {
        PostMessage(wnd, WM_FINDHOST_END, 0, 0);
        return {};
    }
    return ref;
}
