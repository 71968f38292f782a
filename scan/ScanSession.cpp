#include "scan/ScanSession.h"

#include "platform/net/DeviceNames.h"
#include "platform/net/NameService.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/OpenArpService.h"
#include "platform/system/MsgWindow.h"
#include "scan/DhcpWireBook.h"
#include "scan/ScanMessages.h"

#include <algorithm>
#include <bit>
#include <utility>

TArpServiceOpener SystemArpServiceOpener() {
    return [](const TArpServiceScope& scope) -> TResult<std::shared_ptr<IArpService>> {
        auto open = OpenArpService(scope);
        if (!open)
            return open.Err();
        return std::shared_ptr<IArpService>(std::move(*open));
    };
}

namespace {
// The interface set down (the one asked for, when one was) whose subnet holds the target.
std::optional<std::string> DownInterfaceOf(const TResult<TNetInterfaces>& interfaces,
                                           const TScanTarget& target, const std::string& asked) {
    const std::uint32_t address = target.Anchor() ? target.Anchor() : target.HostAt(0);
    const TNetInterface* down =
        interfaces ? interfaces->DownInterfaceFor(ToWire(address)) : nullptr;
    if (!down || (!asked.empty() && down->Name != asked))
        return std::nullopt;
    return down->Name;
}

// What the interfaces (the one asked for, when one was) do connect, so that a refused network
// says why: "eth0 connects 10.78.0.0/24; eth1 connects 10.79.0.0/24".
std::string ConnectedSubnets(const TResult<TNetInterfaces>& interfaces, const std::string& asked) {
    std::string text;
    for (const TNetInterface& entry :
         interfaces ? interfaces->Entries() : std::vector<TNetInterface>{}) {
        if (entry.Loopback || entry.NoArp || (!asked.empty() && entry.Name != asked) ||
            (!entry.Up && asked.empty()))
            continue;
        const std::uint32_t mask = FromWire(entry.Mask);
        text += (text.empty() ? "" : "; ") + entry.Name +
                (entry.Up ? " connects " + DottedHostOrder(FromWire(entry.Address) & mask) + "/" +
                                std::to_string(std::popcount(mask))
                          : std::string(" is down"));
    }
    return text.empty() ? (asked.empty() ? "no interface connects an IPv4 subnet"
                                         : asked + " connects no IPv4 subnet")
                        : text;
}
} // namespace

TScanSession::TScanSession(TScanTarget target, TScanOptions options, IScanView& view)
    : FOptions(std::move(options)), FView(view),
      FRun(std::make_shared<TScanRun>(TScanRun{std::move(target), 0})) {
    FRun->Wnd = AllocateHWnd([this](TMessage& message) { MsgWndProc(message); });
    FHosts.resize(FRun->Target.Count());
}

// What the workers still post is lost with the message window.
TScanSession::~TScanSession() {
    FWorkers.RequestStop();
    DeallocateHWnd(FRun->Wnd);
}

TResult<void> TScanSession::Start() {
    if (!FOptions.OpenService)
        return Error("no probe mechanism was given");
    // One interface per run: the one asked for, else the one the given address belongs to, so
    // that where two links carry the same network only the chosen one is asked and only its
    // own address counts as this machine's.
    const auto interfaces = FOptions.Interfaces();
    std::string interface = FOptions.Interface;
    if (interface.empty() && FRun->Target.Anchor() && interfaces)
        if (const TNetInterface* home = interfaces->HomeOf(ToWire(FRun->Target.Anchor())))
            interface = home->Name;
    auto service = FOptions.OpenService(TArpServiceScope{interface});
    if (!service)
        return service.Err();
    const TScanTarget& target = FRun->Target;
    // Nothing may be sent to a network on no directly connected subnet, so nothing is known of
    // it: the run is refused rather than shown as all unknown.
    std::optional<std::string> link;
    for (std::size_t i = 0; i < target.Count() && !link; ++i)
        link = (*service)->InterfaceFor(ToWire(target.HostAt(i)));
    if (!link) {
        if (auto down = DownInterfaceOf(interfaces, target, FOptions.Interface))
            return Error(*down + " is down: nothing was probed", TErrorCode::LinkDown);
        return Error(target.Text() + " is not directly connected to " +
                         (FOptions.Interface.empty() ? "this machine" : FOptions.Interface) +
                         ": nothing was probed (" +
                         ConnectedSubnets(interfaces, FOptions.Interface) + ")",
                     TErrorCode::NotConnected);
    }
    FRun->Target.Interface = *link;
    FMethod = (*service)->Method();
    auto dhcp = ListenToDhcp(FOptions.ListenDhcp, FRun->Target.Interface, FRun->DhcpWire);
    if (dhcp)
        FDhcpListener = std::move(*dhcp);
    else
        FDhcpUnheard = dhcp.Reason();
    return StartProbes(std::move(*service));
}

TResult<void> TScanSession::StartProbes(std::shared_ptr<IArpService> service) {
    const TScanTarget& target = FRun->Target;
    std::vector<std::uint32_t> addresses(target.Count());
    for (std::size_t i = 0; i < addresses.size(); ++i)
        addresses[i] = ToWire(target.HostAt(i));
    const HWND wnd = FRun->Wnd;
    FService = service;
    // The engine and the per-address workers fill one batch, so the session takes both alike.
    auto batch = std::make_shared<TProbeBatch>();
    if (service->HasEngine()) {
        // The engine's sink runs on its thread: it reaches the session only through the window.
        const std::uint32_t first = target.HostAt(0);
        TProbeRunOptions probe = FOptions.Probe;
        probe.StartWorker = FWorkers.Starter();
        // A paced run spends its later tries where the history has seen a device: read now, a
        // few milliseconds for a /24, before the first request goes.
        if ((probe.Rate.Paced() || probe.Budget) && probe.Likely.empty() &&
            !FOptions.HistoryPath.empty()) {
            FEvidence = ReadHistoryEvidence(FOptions.HistoryPath, target, FOptions.NetworkKey);
            probe.Likely = std::exchange(FEvidence.InUse, {});
        }
        FEngineRun = service->StartRun(
            addresses, probe,
            [wnd, first, batch](std::uint32_t address, TProbeResult result) {
                TProbeBatch::Add(batch, wnd, {FromWire(address) - first, std::move(result)});
            },
            [wnd] { Post<WM_CHECKIP_END>(wnd); });
        FStage = TScanStage::Probing;
        FEngineService = std::move(service);
        return {};
    }
    // One worker per address, as the window's /24 has it: no more than that many threads.
    if (addresses.size() > static_cast<std::size_t>(HostCount))
        return Error("a network wider than a /24 needs the fast method (CAP_NET_RAW): this "
                     "method probes one address at a time");
    FStage = TScanStage::Probing;
    const auto progress = std::make_shared<TRunProgress>(wnd, addresses.size(), batch);
    const auto start = std::chrono::steady_clock::now();
    // A rate spreads the probes' starts evenly, so that their requests stay under it in any
    // of its windows.
    const TProbeRate& rate = FOptions.Probe.Rate;
    const auto spacing =
        rate.Paced() ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(rate.Window) *
                           (service->RequestsPerProbe() / static_cast<double>(rate.Requests)))
                     : std::chrono::steady_clock::duration::zero();
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const TCheckIPThread probe{i, addresses[i], service, progress,
                                   start + spacing * static_cast<long>(i)};
        if (!FWorkers.Start([probe](const TWorkerStop& stop) { probe.Execute(stop); },
                            TCheckIPThread::StackBytes)) {
            // Counted as finished so the run still completes and the search comes back.
            TProbeResult none{TProbeOutcome::Failed, std::nullopt};
            none.Error = "no thread could be started for the probe";
            TProbeBatch::Add(batch, wnd, {i, std::move(none)});
            progress->HostFinished();
        }
    }
    return {};
}

void TScanSession::MsgWndProc(TMessage& message) {
    switch (message.Msg) {
    case WM_CHECKIP_RESULT: // the engine's sink or the per-address workers (TProbeBatch::Add)
        for (const TProbeEvent& event : Take<WM_CHECKIP_RESULT>(message)->Take())
            TakeProbeResult(event);
        break;
    case WM_CHECKIP_END: // the engine, or the last per-address worker (TRunProgress)
        ProbeRunEnded();
        break;
    case WM_FINDHOST_NAME: // TFindHostNameThread, as each host's name settles
        if (TNameEvent event = Take<WM_FINDHOST_NAME>(message); event.Index < FHosts.size()) {
            FHosts[event.Index].Name = std::move(event.Name);
            FHosts[event.Index].Source = event.Source;
            FView.NameFound(event.Index);
        }
        break;
    case WM_FINDHOST_FACTS: // TFindHostNameThread, as devices say what they are
        if (const TFactsEvent event = Take<WM_FINDHOST_FACTS>(message); event.Index < FHosts.size())
            FHosts[event.Index].Facts.Merge(event.Facts);
        break;
    case WM_FINDHOST_END: // TFindHostNameThread, or StartNamePass when there is no one to name
        NamesEnded();
        break;
    case WM_FINDHOST_FACTS_END: // TFindHostNameThread, or StartNamePass as for the end above
        FFactsDone = true;
        StartRecord();
        FinishWhenDone();
        break;
    case WM_HISTORY_RECALL: // THistoryThread's Recall
        TakeRecall(Take<WM_HISTORY_RECALL>(message));
        break;
    case WM_HISTORY_RECORDED: // THistoryThread's Record
        if (const auto outcome = Take<WM_HISTORY_RECORDED>(message); !outcome)
            FView.Failure(Error("history not written: " + outcome.Reason()));
        FRecordPending = false;
        FinishWhenDone();
        break;
    }
}

void TScanSession::TakeProbeResult(const TProbeEvent& event) {
    if (event.Index >= FHosts.size() || FHosts[event.Index].Settled)
        return;
    FHosts[event.Index].Settled = true;
    FHosts[event.Index].Probe = event.Result;
    FView.ProbeResult(event.Index);
}

void TScanSession::ProbeRunEnded() {
    if (FStage != TScanStage::Probing)
        return;
    FEngineRun.reset();
    FEngineService.reset();
    if (const auto service = std::exchange(FService, nullptr))
        if (auto lost = service->LinkLost())
            ForgetSilences(*lost);
    FStage = TScanStage::Naming;
    FTime = HistoryNow();
    // First, so the lookups are under way while the view and the history take the run's end.
    StartNamePass();
    FView.ProbeRunEnded();
    if (!FOptions.HistoryPath.empty()) {
        THistoryThread recall;
        recall.Mode = THistoryThread::TMode::Recall;
        recall.FWnd = FRun->Wnd;
        recall.FPath = FOptions.HistoryPath;
        recall.FTime = FTime;
        recall.FBlocks = BlockRuns();
        recall.FNetworkKey =
            FOptions.NetworkKey ? FOptions.NetworkKey : NetworkKeyOn(FRun->Target.Interface);
        FRecallPending = StartHistoryStep(std::move(recall));
        if (!FRecallPending)
            FView.Failure(Error("history: no thread could be started"));
    }
}

// The link went down during the run: the requests it dropped were not heard unanswered, so the
// addresses that seemed silent are unknown, not free. Answers stand.
void TScanSession::ForgetSilences(const std::string& reason) {
    for (THostOutcome& host : FHosts)
        if (host.Settled && host.Probe.Outcome == TProbeOutcome::NotAnswered)
            host.Probe = {TProbeOutcome::Failed, std::nullopt, reason};
}

void TScanSession::StartNamePass() {
    std::vector<TNameHost> hosts;
    if (FOptions.Names) {
        for (std::size_t i = 0; i < FHosts.size(); ++i)
            if (FHosts[i].InUse())
                hosts.push_back({i, ToWire(FRun->Target.HostAt(i)),
                                 !FHosts[i].Probe.CacheAge.has_value(), FHosts[i].Probe.Mac});
    }
    // Posted as the pass's own end would be, so the view hears of it after this call.
    if (hosts.empty()) {
        Post<WM_FINDHOST_END>(FRun->Wnd);
        Post<WM_FINDHOST_FACTS_END>(FRun->Wnd);
        return;
    }
    FNameWorker = StartFindHostPass(
        FWorkers, FRun->Wnd, std::move(hosts),
        {FOptions.Resolver ? FOptions.Resolver : SystemResolver(),
         FOptions.DeviceNames ? FOptions.DeviceNames : SystemDeviceNameService(), FRun->DhcpWire});
}

void TScanSession::TakeDhcpStates() {
    FDhcpListener.reset();
    for (std::size_t i = 0; i < FHosts.size(); ++i)
        FHosts[i].Dhcp = FRun->DhcpWire->StateOf(ToWire(FRun->Target.HostAt(i)));
}

void TScanSession::NamesEnded() {
    if (FNamesDone)
        return;
    FNamesDone = true;
    FNameWorker = {};
    TakeDhcpStates();
    FStage = TScanStage::Done;
    FView.NamesEnded();
    // Recorded after its recall, so the recall never sees this run as a previous one.
    StartRecord();
    FinishWhenDone();
}

void TScanSession::TakeRecall(THistoryRecall recall) {
    FRecallPending = false;
    FRecall = std::move(recall);
    // The file set aside before the probes is told as if the recall had found it.
    if (FRecall->Aside.empty()) {
        FRecall->Aside = std::move(FEvidence.Aside);
        FRecall->Warning = std::move(FEvidence.Warning);
    }
    if (!FRecall->Error.empty())
        FView.Failure(Error("history: " + FRecall->Error));
    FView.HistoryRecalled();
    StartRecord();
    FinishWhenDone();
}

void TScanSession::StartRecord() {
    // A history that could not be read is not written either: the failure was told once.
    if (!FNamesDone || !FFactsDone || !FRecall || FRecordStarted || !FRecall->Error.empty())
        return;
    FRecordStarted = true;
    THistoryThread record;
    record.Mode = THistoryThread::TMode::Record;
    record.FWnd = FRun->Wnd;
    record.FPath = FOptions.HistoryPath;
    record.FOptions = FOptions.History;
    record.FHooks = FOptions.HistoryHooks;
    record.FTime = FTime;
    for (std::size_t b = 0; b < FRun->Target.BlockCount() && b < FRecall->Blocks.size(); ++b) {
        const TBlockRun block = BlockRun(b);
        if (!block.Whole)
            continue;
        TRunRecord& run =
            record.FRuns.emplace_back(MakeRunRecord(FRecall->Blocks[b].Network, FTime, block.Block,
                                                    block.Cells, block.Results, block.Sources));
        AddKinds(run, block.Kinds);
    }
    FRecordPending = StartHistoryStep(std::move(record));
    if (!FRecordPending)
        FView.Failure(Error("history not written: no thread could be started"));
}

bool TScanSession::StartHistoryStep(THistoryThread step) {
    // Shared, not copied: a /16's blocks are megabytes.
    auto shared = std::make_shared<const THistoryThread>(std::move(step));
    return FWorkers.Start([shared](const TWorkerStop&) { shared->Execute(); }).Ok();
}

void TScanSession::FinishWhenDone() {
    if (FFinished || !FNamesDone || !FFactsDone || FRecallPending || FRecordPending)
        return;
    FFinished = true;
    FView.Finished();
}

std::size_t TScanSession::Unprobed() const {
    return static_cast<std::size_t>(
        std::count_if(FHosts.begin(), FHosts.end(), [](const auto& h) { return !h.Known(); }));
}

std::string TScanSession::UnprobedReason() const {
    for (const THostOutcome& host : FHosts)
        if (host.Settled && !host.Known() && !host.Probe.Error.empty())
            return host.Probe.Error;
    return {};
}

std::vector<TCacheAnswer> TScanSession::CacheOnly() const {
    std::vector<TCacheAnswer> hosts;
    for (std::size_t i = 0; i < FHosts.size(); ++i)
        if (FHosts[i].InUse() && FHosts[i].Probe.CacheAge)
            hosts.push_back({i, *FHosts[i].Probe.CacheAge});
    return hosts;
}

const THostNotes* TScanSession::NotesOf(std::size_t index) const {
    if (!FRecall || index >= FHosts.size())
        return nullptr;
    const std::uint32_t address = FRun->Target.HostAt(index);
    const std::size_t block = (address - FRun->Target.Block(0).Base) >> 8;
    const int hostNo = static_cast<int>(address & 0xFF);
    if (block >= FRecall->Blocks.size() || hostNo < 1 || hostNo > HostCount)
        return nullptr;
    return &FRecall->Blocks[block].Notes[hostNo - 1];
}

std::vector<TBlockRun> TScanSession::BlockRuns() const {
    // A /16 has 256 blocks of some 40 KB each: grown one by one they would be copied over and
    // over, each copy held beside the last.
    std::vector<TBlockRun> blocks;
    blocks.reserve(FRun->Target.BlockCount());
    for (std::size_t b = 0; b < FRun->Target.BlockCount(); ++b)
        blocks.push_back(BlockRun(b));
    return blocks;
}

TBlockRun TScanSession::BlockRun(std::size_t b) const {
    const TScanTarget& target = FRun->Target;
    TBlockRun run;
    run.Block = target.Block(b);
    bool whole = target.Covers(run.Block);
    for (int n = 1; n <= HostCount; ++n) {
        const auto index = target.IndexOf(run.Block.Base + static_cast<std::uint32_t>(n));
        if (!index)
            continue;
        const THostOutcome& host = FHosts[*index];
        whole = whole && host.Known();
        if (!host.Known())
            continue;
        run.Results[n - 1] = host.Probe;
        run.Cells.SetProbeResult(n, host.InUse() ? 1 : 2);
        if (host.Name)
            run.Cells.AppendName(n, *host.Name);
        run.Sources[n - 1] = host.Source;
        if (host.InUse())
            if (TDeviceKind kind = KindOf({host.Probe.Mac, host.Facts, {}}); !kind.Evidence.empty())
                run.Kinds.emplace_back(n, std::move(kind));
    }
    run.Whole = whole;
    return run;
}
