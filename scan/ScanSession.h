#pragma once

#include "platform/net/ArpService.h"
#include "platform/net/DhcpLink.h"
#include "platform/net/NetInterfaces.h"
#include "platform/system/Messages.h"
#include "platform/system/Workers.h"
#include "scan/CheckIPThread.h"
#include "scan/DhcpWireBook.h"
#include "scan/FindHostNameThread.h"
#include "scan/HistoryEvidence.h"
#include "scan/HistoryThread.h"
#include "scan/ProbeBatch.h"
#include "scan/ScanTarget.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The run's target and the window its workers report to.
struct TScanRun {
    TScanTarget Target;
    HWND Wnd = 0;
    // What DHCP says on the link while the run listens; filled by the listener's thread.
    std::shared_ptr<TDhcpWireBook> DhcpWire = std::make_shared<TDhcpWireBook>();
};

// What the run knows of one of its addresses.
struct THostOutcome {
    bool Settled = false;
    TProbeResult Probe;
    std::optional<std::string> Name; // set by the name pass; the dotted address when none
    std::optional<TNameSource> Source;
    TDeviceFacts Facts;     // what the device said of itself during the name pass
    TDhcpAddressState Dhcp; // what DHCP said of the address, once the names are settled

    bool InUse() const { return Settled && Probe.Outcome == TProbeOutcome::Answered; }
    // Probed, with a statement about the address (a broken mechanism makes none).
    bool Known() const { return Settled && Probe.Outcome != TProbeOutcome::Failed; }
};

// A host counted in use only from a neighbour entry that nothing of this run confirmed.
struct TCacheAnswer {
    std::size_t Index = 0;
    std::chrono::milliseconds Age{}; // since the entry's last confirmation
};

// What a session tells its view, on the UI thread: results as they settle, the probe run's
// end (the name pass starts right after it), each name as it settles, their end, what the history
// held (once the probe run ended), every failure, and the end of everything.
class IScanView {
public:
    virtual ~IScanView() = default;
    virtual void ProbeResult(std::size_t index) { (void)index; }
    virtual void ProbeRunEnded() {}
    virtual void NameFound(std::size_t index) { (void)index; }
    virtual void NamesEnded() {}
    virtual void HistoryRecalled() {}
    virtual void Failure(const TError& error) = 0;
    // Names, recall and record are all done; nothing more comes.
    virtual void Finished() {}
};

using TArpServiceOpener =
    std::function<TResult<std::shared_ptr<IArpService>>(const TArpServiceScope& scope)>;
// The system's: the fast method with CAP_NET_RAW, the unprivileged one otherwise.
TArpServiceOpener SystemArpServiceOpener();

struct TScanOptions {
    bool Names = true;
    TProbeRunOptions Probe;
    std::string Interface;   // empty: the one whose directly connected subnet holds the network
    std::string HistoryPath; // empty: no history
    THistoryOptions History;
    TNetworkKeyQuery NetworkKey;   // none: NetworkKeyOn the interface the run probed on
    TArpServiceOpener OpenService; // none: the run cannot probe
    // The interfaces the run picks its own from and names when a network is not connected.
    std::function<TResult<TNetInterfaces>()> Interfaces = TNetInterfaces::Snapshot;
    // How the run hears DHCP on its interface from its start to the names' end (through the
    // probe helper, which needs CAP_NET_RAW); none: it does not listen.
    TNamedDhcpLinkOpener ListenDhcp;
    // Where the name pass asks; null: the system's.
    std::shared_ptr<IResolver> Resolver;
    std::shared_ptr<IDeviceNameService> DeviceNames;
    TStartFailure StartFailure; // test seam of the run's workers
    THistoryHooks HistoryHooks; // test seam of the history write
};

enum class TScanStage { Created, Probing, Naming, Done };

// One run: it owns its target, the probe results, its workers (probes, name pass, history
// step) and reports to its view. Made, used and destroyed on the UI thread. Destroying it
// stops the run without waiting: what its workers still post is dropped, and a history write
// under way is finished; the end of the program waits for them (TWorkers::WaitForRetired).
class TScanSession {
public:
    TScanSession(TScanTarget target, TScanOptions options, IScanView& view);
    ~TScanSession();
    TScanSession(const TScanSession&) = delete;
    TScanSession& operator=(const TScanSession&) = delete;

    // Opens the probe mechanism on the interfaces as they are now and starts the probes; the
    // reason when nothing was started, of kind NotConnected when no address of the network
    // lies on a directly connected subnet.
    TResult<void> Start();
    // Asks every worker of the run to stop, as destroying the session does.
    void Stop() { FWorkers.RequestStop(); }
    // Waits until no worker of the run is under way (the abandonable lookups aside); false when
    // the deadline came first.
    bool WaitUntilIdle(std::chrono::steady_clock::time_point deadline) {
        return FWorkers.WaitUntilIdle(deadline);
    }

    const TScanTarget& Target() const { return FRun->Target; }
    TScanStage Stage() const { return FStage; }
    TProbeMethod Method() const { return FMethod; }
    // The method sees every MAC that answers (the neighbour table keeps one per address).
    bool SeesConflicts() const { return FMethod == TProbeMethod::Fast; }
    const std::string& InterfaceName() const { return FRun->Target.Interface; }
    // Why the run does not hear DHCP on its link although it was to; empty when it does.
    const std::string& DhcpUnheard() const { return FDhcpUnheard; }

    const std::vector<THostOutcome>& Hosts() const { return FHosts; }
    bool ProbeRunOver() const { return FStage == TScanStage::Naming || FStage == TScanStage::Done; }
    TThreadRef NameWorker() const { return FNameWorker; }
    std::size_t Unprobed() const;       // once the probe run ended
    std::string UnprobedReason() const; // why the first unprobed address has no result
    std::vector<TCacheAnswer> CacheOnly() const;
    THistoryTime Time() const { return FTime; }

    // What the history held, once it answered; null before, or without a history.
    const THistoryRecall* Recall() const { return FRecall ? &*FRecall : nullptr; }
    const THostNotes* NotesOf(std::size_t index) const;
    // The /24 block of the run, as the grid and the history see it.
    TBlockRun BlockRun(std::size_t block) const;
    // Every /24 block of the run, in order.
    std::vector<TBlockRun> BlockRuns() const;

private:
    void MsgWndProc(TMessage& message);
    void TakeProbeResult(const TProbeEvent& event);
    TResult<void> StartProbes(std::shared_ptr<IArpService> service);
    void ProbeRunEnded();
    void ForgetSilences(const std::string& reason);
    void StartNamePass();
    void TakeDhcpStates();
    void NamesEnded();
    void TakeRecall(THistoryRecall recall);
    void StartRecord();
    bool StartHistoryStep(THistoryThread step);
    void FinishWhenDone();

    TScanOptions FOptions;
    TWorkers FWorkers{FOptions.StartFailure};
    IScanView& FView;
    std::shared_ptr<TScanRun> FRun;
    TScanStage FStage = TScanStage::Created;
    TProbeMethod FMethod = TProbeMethod::Fast;
    // Asked at the probe run's end whether its links held.
    std::shared_ptr<IArpService> FService;
    // The service of the engine run: declared before it, so it goes only after the run.
    std::shared_ptr<IArpService> FEngineService;
    std::shared_ptr<void> FEngineRun; // the engine's run; dropping it stops the engine
    std::vector<THostOutcome> FHosts;
    std::unique_ptr<TDhcpListener> FDhcpListener;
    std::string FDhcpUnheard;
    TThreadRef FNameWorker;
    THistoryTime FTime = 0;
    std::optional<THistoryRecall> FRecall;
    // A paced run's reading of the history before its probes: what opening it set aside.
    THistoryEvidence FEvidence;
    bool FRecallPending = false;
    bool FNamesDone = false;
    bool FFactsDone = false; // the kinds: what the devices said of themselves is all in
    bool FRecordPending = false;
    bool FRecordStarted = false;
    bool FFinished = false;
};
