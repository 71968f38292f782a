#include "scan/FindHostNameThread.h"

#include "platform/net/DeviceNames.h"
#include "platform/net/NameService.h"
#include "platform/system/MsgWindow.h"
#include "scan/AddressFormat.h"
#include "scan/DhcpWireBook.h"
#include "scan/NameBoard.h"
#include "scan/ScanMessages.h"
#include "scan/ScanSession.h"

#include <chrono>
#include <map>
#include <memory>

namespace {

using namespace std::chrono_literals;

// How often a waiting worker looks at its stop request.
constexpr auto StopCheck = 50ms;
// Up to 254 lookups run at once; each needs what the resolver and the NSS modules put on the
// stack, far less than the default 8 MiB.
constexpr std::size_t LookupStack = 1024 * 1024;

void LookUpDns(TNameBoard& board, std::size_t host, std::uint32_t address) {
    if (auto name = Resolver().Reverse(address))
        board.Named(host, TNameSource::Dns, *name);
    // A blank name names nothing: this leaves the host without a DNS name.
    board.NoName(host, TNameSource::Dns);
}

class TReverseLookupThread : public TThread {
public:
    TReverseLookupThread(std::shared_ptr<TNameBoard> board, std::size_t host, std::uint32_t address)
        : FBoard(std::move(board)), FHost(host), FAddress(address) {
        StackSize = LookupStack;
    }

protected:
    void Execute() override { LookUpDns(*FBoard, FHost, FAddress); }

private:
    std::shared_ptr<TNameBoard> FBoard;
    std::size_t FHost;
    std::uint32_t FAddress;
};

class TDeviceNameThread : public TThread {
public:
    TDeviceNameThread(std::shared_ptr<TNameBoard> board, const std::vector<TNameHost>& hosts,
                      std::shared_ptr<const TDhcpWireBook> dhcp)
        : FBoard(std::move(board)), FHosts(hosts), FDhcp(std::move(dhcp)) {
        for (std::size_t i = 0; i < hosts.size(); ++i) {
            FSlots.emplace(hosts[i].Address, i);
            FRequest.InUse.push_back(hosts[i].Address);
            if (hosts[i].Answered)
                FRequest.Answered.push_back(hosts[i].Address);
        }
    }

    static TNameSource SourceOf(TDeviceNameSource source) {
        switch (source) {
        case TDeviceNameSource::Mdns:
            return TNameSource::Mdns;
        case TDeviceNameSource::Upnp:
            return TNameSource::Upnp;
        case TDeviceNameSource::Netbios:
            break;
        }
        return TNameSource::Netbios;
    }

    // What the questions settle once nobody can ask them.
    static void GiveUp(TNameBoard& board) {
        for (const TNameSource source :
             {TNameSource::Mdns, TNameSource::Upnp, TNameSource::Dhcp, TNameSource::Netbios})
            board.SourceDone(source);
    }

    // The names DHCP clients gave so far; a host's first name counts, so asking again only
    // adds the hosts heard of since.
    static void NameFromDhcp(TNameBoard& board, const std::vector<TNameHost>& hosts,
                             const TDhcpWireBook* dhcp) {
        if (!dhcp)
            return;
        for (std::size_t i = 0; i < hosts.size(); ++i)
            if (const std::string name = dhcp->NameOf(hosts[i].Address, hosts[i].Mac);
                !name.empty())
                board.Named(i, TNameSource::Dhcp, name);
    }

protected:
    void Execute() override {
        // The listener goes on while the devices are asked: what it hears meanwhile counts.
        NameFromDhcp(*FBoard, FHosts, FDhcp.get());
        DeviceNameService().Query(
            FRequest,
            [this](const TDeviceName& name) {
                if (const auto slot = FSlots.find(name.Address); slot != FSlots.end())
                    FBoard->Named(slot->second, SourceOf(name.Source), name.Name);
            },
            FBoard->Abandoned);
        NameFromDhcp(*FBoard, FHosts, FDhcp.get());
        GiveUp(*FBoard);
    }

private:
    std::shared_ptr<TNameBoard> FBoard;
    std::vector<TNameHost> FHosts;
    std::shared_ptr<const TDhcpWireBook> FDhcp;
    TDeviceNameRequest FRequest;
    std::map<std::uint32_t, std::size_t> FSlots; // address to its place among the hosts
};

} // namespace

void TFindHostNameThread::Execute() {
    auto board = std::make_shared<TNameBoard>(FHosts.size());
    std::vector<std::size_t> lookHere; // no helper could be made: looked up in turn below
    for (std::size_t i = 0; i < FHosts.size(); ++i)
        if (!StartFreeOnTerminate(new TReverseLookupThread(board, i, FHosts[i].Address)))
            lookHere.push_back(i);
    if (!StartFreeOnTerminate(new TDeviceNameThread(board, FHosts, FRun->DhcpWire))) {
        TDeviceNameThread::NameFromDhcp(*board, FHosts, FRun->DhcpWire.get());
        TDeviceNameThread::GiveUp(*board);
    }

    auto post = [&](std::chrono::milliseconds wait) {
        for (TSettledName& settled : board->TakeSettled(wait)) {
            if (Terminated())
                return;
            const TNameHost& host = FHosts[settled.Host];
            if (settled.Source == TNameSource::Address)
                settled.Name = DottedHostOrder(FromWire(host.Address));
            Post<WM_FINDHOST_NAME>(FRun->Wnd,
                                   TNameEvent{host.Index, std::move(settled.Name), settled.Source});
        }
    };
    for (const std::size_t i : lookHere) {
        if (Terminated())
            break;
        LookUpDns(*board, i, FHosts[i].Address);
        post(0ms);
    }
    while (!Terminated() && !board->AllTaken())
        post(StopCheck);
    // Nothing waits for the device questions any more.
    board->Abandoned = true;
    if (!Terminated())
        Post<WM_FINDHOST_END>(FRun->Wnd);
}

TThreadRef StartFindHostPass(std::shared_ptr<const TScanRun> run, std::vector<TNameHost> hosts) {
    const HWND wnd = run->Wnd;
    auto* worker = new TFindHostNameThread;
    worker->FRun = std::move(run);
    worker->FHosts = std::move(hosts);
    TThreadRef ref = worker->Ref();
    if (!StartFreeOnTerminate(worker)) {
        Post<WM_FINDHOST_END>(wnd);
        return {};
    }
    return ref;
}
