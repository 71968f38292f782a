#include "scan/FindHostNameThread.h"

#include "platform/net/DeviceNames.h"
#include "platform/net/NameService.h"
#include "platform/system/MsgWindow.h"
#include "scan/AddressFormat.h"
#include "scan/DhcpWireBook.h"
#include "scan/NameBoard.h"
#include "scan/ScanMessages.h"
#include "scan/ScanTarget.h"

#include <chrono>
#include <map>
#include <memory>

namespace {

using namespace std::chrono_literals;

// How often a waiting worker looks at its stop request.
constexpr auto StopCheck = 50ms;
// Once every host is named, what the devices say of themselves is still taken until the
// device questions end, which they do at their window: this long after the pass began at
// the latest, and then they are told to stop.
constexpr auto FactsWait = DeviceNameTimings::Window + 200ms;
// Up to 254 lookups run at once; each needs what the resolver and the NSS modules put on the
// stack, far less than the default 8 MiB.
constexpr std::size_t LookupStack = 1024 * 1024;

void LookUpDns(IResolver& resolver, TNameBoard& board, std::size_t host, std::uint32_t address) {
    if (auto name = resolver.Reverse(address))
        board.Named(host, TNameSource::Dns, *name);
    // A blank name names nothing: this leaves the host without a DNS name.
    board.NoName(host, TNameSource::Dns);
}

class TDeviceNameQuestions {
public:
    TDeviceNameQuestions(std::shared_ptr<TNameBoard> board, const std::vector<TNameHost>& hosts,
                         std::shared_ptr<IDeviceNameService> devices,
                         std::shared_ptr<const TDhcpWireBook> dhcp)
        : FBoard(std::move(board)), FHosts(hosts), FDevices(std::move(devices)),
          FDhcp(std::move(dhcp)) {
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
        board.QuestionsOver = true;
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

    void Execute(const TWorkerStop& stop) const {
        std::stop_callback abandon(stop.Token, [board = FBoard.get()] { board->Abandoned = true; });
        // The listener goes on while the devices are asked: what it hears meanwhile counts.
        NameFromDhcp(*FBoard, FHosts, FDhcp.get());
        FDevices->Query(
            FRequest,
            [this](const TDeviceName& name) {
                const auto slot = FSlots.find(name.Address);
                if (slot == FSlots.end())
                    return;
                if (!name.Name.empty())
                    FBoard->Named(slot->second, SourceOf(name.Source), name.Name);
                if (!name.Facts.Empty())
                    FBoard->Heard(slot->second, name.Facts);
            },
            FBoard->Abandoned);
        NameFromDhcp(*FBoard, FHosts, FDhcp.get());
        GiveUp(*FBoard);
    }

private:
    std::shared_ptr<TNameBoard> FBoard;
    std::vector<TNameHost> FHosts;
    std::shared_ptr<IDeviceNameService> FDevices;
    std::shared_ptr<const TDhcpWireBook> FDhcp;
    TDeviceNameRequest FRequest;
    std::map<std::uint32_t, std::size_t> FSlots; // address to its place among the hosts
};

// The pass itself: it hands the board's names to the window.
struct TNamePass {
    HWND FWnd = 0;
    std::vector<TNameHost> FHosts; // ascending
    std::shared_ptr<TNameBoard> FBoard;
    std::shared_ptr<IResolver> FResolver;
    std::vector<std::size_t> FLookHere; // no helper could be made: looked up in turn
    TThreadRef FSelf;

    void Execute(const TWorkerStop& stop) const;
};

void TNamePass::Execute(const TWorkerStop& stop) const {
    TNameBoard* const board = FBoard.get();
    const auto factsDeadline = std::chrono::steady_clock::now() + FactsWait;
    const auto terminated = [&] { return stop.Token.stop_requested() || FSelf.Terminated(); };
    auto post = [&](std::chrono::milliseconds wait) {
        std::vector<TSettledName> settledNames = board->TakeSettled(wait);
        for (auto& [i, facts] : board->TakeHeard()) {
            if (terminated())
                return;
            Post<WM_FINDHOST_FACTS>(FWnd, TFactsEvent{FHosts[i].Index, std::move(facts)});
        }
        for (TSettledName& settled : settledNames) {
            if (terminated())
                return;
            const TNameHost& host = FHosts[settled.Host];
            if (settled.Source == TNameSource::Address)
                settled.Name = DottedHostOrder(FromWire(host.Address));
            Post<WM_FINDHOST_NAME>(FWnd,
                                   TNameEvent{host.Index, std::move(settled.Name), settled.Source});
        }
    };
    for (const std::size_t i : FLookHere) {
        if (terminated())
            break;
        LookUpDns(*FResolver, *board, i, FHosts[i].Address);
        post(0ms);
    }
    while (!terminated() && !board->AllTaken())
        post(StopCheck);
    post(0ms); // what was heard with the last names
    if (!terminated())
        Post<WM_FINDHOST_END>(FWnd);
    while (!terminated() && !board->QuestionsOver &&
           std::chrono::steady_clock::now() < factsDeadline)
        post(StopCheck);
    // Nothing waits for the device questions any more.
    board->Abandoned = true;
    post(0ms);
    if (!terminated())
        Post<WM_FINDHOST_FACTS_END>(FWnd);
    FSelf.SetFinished();
}

} // namespace

TThreadRef StartFindHostPass(TWorkers& workers, HWND wnd, std::vector<TNameHost> hosts,
                             TNameServices services) {
    TNamePass pass{.FWnd = wnd,
                   .FHosts = std::move(hosts),
                   .FResolver = std::move(services.Resolver),
                   .FSelf = TThreadRef::New()};
    pass.FBoard = std::make_shared<TNameBoard>(pass.FHosts.size());
    for (std::size_t i = 0; i < pass.FHosts.size(); ++i) {
        const TResult<void> started = workers.StartAbandonable(
            [board = pass.FBoard, resolver = pass.FResolver, i, address = pass.FHosts[i].Address] {
                LookUpDns(*resolver, *board, i, address);
            },
            LookupStack);
        if (!started)
            pass.FLookHere.push_back(i);
    }
    const TDeviceNameQuestions questions(pass.FBoard, pass.FHosts, std::move(services.Devices),
                                         services.Dhcp);
    if (!workers.Start([questions](const TWorkerStop& stop) { questions.Execute(stop); })) {
        TDeviceNameQuestions::NameFromDhcp(*pass.FBoard, pass.FHosts, services.Dhcp.get());
        TDeviceNameQuestions::GiveUp(*pass.FBoard);
    }
    TThreadRef ref = pass.FSelf;
    const auto board = pass.FBoard;
    if (!workers.Start([pass = std::move(pass)](const TWorkerStop& stop) { pass.Execute(stop); })) {
        board->Abandoned = true;
        ref.SetFinished();
        Post<WM_FINDHOST_END>(wnd);
        Post<WM_FINDHOST_FACTS_END>(wnd);
        return {};
    }
    return ref;
}
