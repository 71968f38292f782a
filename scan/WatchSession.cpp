/*
 * Runs a watch on the UI thread and joins it to its workers by window messages. Senders from the
 * listener collect in a locked inbox; one message makes the session empty it, pass each sender to
 * the tracker and hand the events to the view. Events other than Gone can also become sightings,
 * which move from a bounded queue into one batch at a time for a worker to write; its answer
 * clears the batch or puts it back. A timer runs only while the tracker holds something back.
 */
#include "scan/WatchSession.h"

#include "platform/net/OpenArpService.h"
#include "platform/system/MsgWindow.h"
#include "scan/MacVendor.h"
#include "scan/ScanMessages.h"
#include "scan/WatchHistoryThread.h"
#include "scan/WatchReport.h"

#include <chrono>
#include <string>
#include <utility>

namespace {

// Sightings held for a history that keeps failing: beyond this the oldest give way.
constexpr std::size_t MaxUnrecorded = WatchLimits::MaxUnconfirmedMacs;

// Well within the hold of a flood's events, so that one waits no more than a second in all.
constexpr int WaitTickMs = 100;

std::string WriteFailureText(const TResult<void>& outcome) {
    return outcome.Reason() + "; what is heard is held (the latest " +
           std::to_string(MaxUnrecorded) + " sightings) until it can be written";
}

} // namespace

TWatchSource PermittedWatchSource() {
    return CanListenToPackets() ? TWatchSource::Packets : TWatchSource::Neighbours;
}

std::vector<TWatchHost> WatchHostsOf(const TScanSession& session) {
    std::vector<TWatchHost> hosts;
    const auto& outcomes = session.Hosts();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const THostOutcome& host = outcomes[i];
        if (!host.InUse())
            continue;
        // Outcomes and target share one index, so the position in the list gives the address.
        TWatchHost entry{session.Target().HostAt(i), {}};
        // The main MAC goes first: the tracker's Start takes the front one as the address's holder
        // and the second as its rival.
        if (host.Probe.Mac)
            entry.Macs.push_back(*host.Probe.Mac);
        entry.Macs.insert(entry.Macs.end(), host.Probe.OtherMacs.begin(),
                          host.Probe.OtherMacs.end());
        hosts.push_back(std::move(entry));
    }
    return hosts;
}

// The order of the blocks is kept, because a watch looks up its networks by block number. Without
// a recall the list is empty.
std::vector<std::string> WatchNetworksOf(const TScanSession& session) {
    std::vector<std::string> networks;
    if (const THistoryRecall* recall = session.Recall())
        for (const TBlockRecall& block : recall->Blocks)
            networks.push_back(block.Network);
    return networks;
}

// Members are initialised in the order the class declares them, and this relies on it: the target
// is copied into FTarget before it is moved into the tracker, and the options are in place before
// the workers and the tracker read from them.
TWatchSession::TWatchSession(TScanTarget target, TWatchOptions options, IWatchView& view)
    : FTarget(target), FOptions(std::move(options)), FView(view),
      FTracker(
          std::move(target),
          [](const TMacAddress& mac) { return TMacVendors::System().VendorOf(mac); },
          FOptions.Clock) {
    FWnd = AllocateHWnd([this](TMessage& message) { MsgWndProc(message); });
    FWaitTicker.SetInterval(WaitTickMs);
    FWaitTicker.OnTimer = [this] { TakeWaiting(); };
}

// What the listener or the history worker still posts is lost with the window.
TWatchSession::~TWatchSession() {
    FWorkers.RequestStop();
    FListener.reset();
    FDhcpListener.reset();
    DeallocateHWnd(FWnd);
}

TResult<void> TWatchSession::Start(const std::vector<TWatchHost>& inUse) {
    FTracker.Start(inUse);
    // The sink holds the window handle and its own share of the inbox, not the session, so a call
    // that arrives while the session is being destroyed touches no member of it.
    const HWND wnd = FWnd;
    auto inbox = FInbox;
    TListenOptions listen = FOptions.Listen;
    listen.StartWorker = FWorkers.Starter();
    auto listener = TArpWatchListener::Start(std::move(listen), [wnd, inbox](TListenReport report) {
        if (report.Kind != TListenReport::TKind::Heard) {
            Post<WM_WATCH_LINK>(wnd, std::move(report));
            return;
        }
        // Set under the lock but used after it, so that the message is posted without holding the
        // lock.
        bool wasEmpty;
        {
            std::lock_guard guard(inbox->Lock);
            wasEmpty = inbox->Pending.empty();
            // Cannot wrap below zero, as Pending grows only here and never past MaxPending. With
            // 16380 pending and 10 heard, room is 4: the first 4 are taken and 6 are counted as
            // dropped.
            const std::size_t room = TWatchInbox::MaxPending - inbox->Pending.size();
            const std::size_t taken = std::min(room, report.Heard.size());
            inbox->Pending.insert(inbox->Pending.end(), report.Heard.begin(),
                                  report.Heard.begin() + static_cast<std::ptrdiff_t>(taken));
            inbox->Dropped += report.Heard.size() - taken;
        }
        // Only the first of a batch is announced; the session takes them all at once.
        if (wasEmpty)
            Post<WM_WATCH_HEARD>(wnd);
    });
    if (!listener)
        return listener.Err();
    FListener = std::move(*listener);
    // DHCP is an extra: when it cannot be heard, the reason is kept for DhcpUnheard and the watch
    // goes on.
    auto dhcp = ListenToDhcp(FOptions.ListenDhcp, FOptions.Listen.Interface, FDhcpWire);
    if (dhcp)
        FDhcpListener = std::move(*dhcp);
    else
        FDhcpUnheard = dhcp.Reason();
    // Also when there is no history: it reads the vendors' registry off the UI thread.
    TWatchHistoryThread known;
    known.Mode = TWatchHistoryThread::TMode::Known;
    known.FWnd = FWnd;
    known.FPath = FOptions.HistoryPath;
    // An empty key marks a block that is not recorded, so there is nothing to read for it.
    for (const std::string& network : FOptions.Networks)
        if (!network.empty())
            known.FNetworks.push_back(network);
    // Without this worker the watch still runs, so it costs a notice and not the start.
    if (!StartHistoryStep(std::move(known)))
        FView.WatchNotice({TWatchNotice::TKind::History, "no thread for the history"});
    return {};
}

void TWatchSession::Rescanned(const std::vector<TWatchHost>& inUse) {
    Deliver(FTracker.Rescanned(inUse));
}

void TWatchSession::MsgWndProc(TMessage& message) {
    switch (message.Msg) {
    case WM_WATCH_HEARD: // the listener's sink, as the first sender of a batch enters the inbox
        TakeHeard();
        break;
    case WM_WATCH_LINK: { // the listener's sink, for every report but a sender heard
        const TListenReport report = Take<WM_WATCH_LINK>(message);
        using TKind = TListenReport::TKind;
        if (report.Kind == TKind::LinkDown)
            FTracker.LinkDown();
        if (report.Kind == TKind::LinkUp)
            FTracker.LinkUp();
        // Every kind but the two link changes is told as Failed. Heard does not come this way,
        // since the sink puts it into the inbox.
        const auto kind = report.Kind == TKind::LinkDown ? TWatchNotice::TKind::LinkDown
                          : report.Kind == TKind::LinkUp ? TWatchNotice::TKind::LinkUp
                                                         : TWatchNotice::TKind::Failed;
        FView.WatchNotice({kind, report.Reason});
        break;
    }
    case WM_WATCH_KNOWN: { // TWatchHistoryThread's Known, once per watch
        const TWatchKnown known = Take<WM_WATCH_KNOWN>(message);
        // MACs that were read count even when an error came with them.
        FTracker.AddKnown(known.Macs);
        if (!known.Error.empty())
            FView.WatchNotice({TWatchNotice::TKind::History, known.Error});
        break;
    }
    case WM_WATCH_RECORDED: // TWatchHistoryThread's Record
        // Cleared before the outcome is looked at: while it is set, RecordNext returns at once and
        // no further write would begin.
        FRecording = false;
        if (const auto outcome = Take<WM_WATCH_RECORDED>(message); !outcome) {
            // Said when writing starts to fail, not for every batch while it goes on failing.
            if (!std::exchange(FWriteFailing, true))
                FView.WatchNotice({TWatchNotice::TKind::History, WriteFailureText(outcome)});
            // Tried again with the next sighting, not at once: a history that keeps failing
            // would otherwise be written to without pause.
            KeepUnwritten();
            break;
        }
        // The size is read before the batch is cleared. The batch contains the sightings of the
        // failed writes, because KeepUnwritten had put them back into the queue.
        if (std::exchange(FWriteFailing, false))
            FView.WatchNotice({TWatchNotice::TKind::HistoryBack,
                               "written again, with the " + std::to_string(FWriting.size()) +
                                   " sightings held meanwhile"});
        FWriting.clear();
        RecordNext();
        break;
    default:
        break;
    }
}

void TWatchSession::TakeHeard() {
    std::vector<TArpHeard> heard;
    std::size_t dropped = 0;
    {
        std::lock_guard guard(FInbox->Lock);
        // The swap keeps the lock short, so the tracker and the view run without it. It also
        // leaves Pending empty, which makes the sink announce the next batch.
        heard.swap(FInbox->Pending);
        dropped = std::exchange(FInbox->Dropped, 0);
    }
    std::vector<TWatchEvent> events;
    for (const TArpHeard& sender : heard) {
        FView.WatchSighted(FromWire(sender.Address), sender.Mac);
        for (TWatchEvent& event : FTracker.Heard(FromWire(sender.Address), sender.Mac))
            events.push_back(std::move(event));
    }
    // Delivered together, so that the events of a batch can share one history write.
    Deliver(std::move(events));
    // Said once in the life of the session: nothing sets the flag back.
    if (dropped > 0 && !std::exchange(FInboxDroppingSaid, true))
        FView.WatchNotice({TWatchNotice::TKind::Dropping,
                           "more ARP packets than can be taken in; the excess is dropped"});
    // The senders just taken may have left events waiting in the tracker; this switches the ticker
    // on for them.
    TakeWaiting();
}

// What the tracker held back: events whose wait is over, a summary whose period is.
void TWatchSession::TakeWaiting() {
    // Flushed before the summary is taken, as events given up here are counted into it.
    Deliver(FTracker.Flush());
    if (const auto summary = FTracker.TakeSummary())
        FView.WatchNotice({TWatchNotice::TKind::Flood, WatchSummaryText(*summary)});
    // Touched only when its state must change, so a batch heard meanwhile leaves a running ticker
    // alone.
    if (FWaitTicker.Enabled() != FTracker.Waiting())
        FWaitTicker.SetEnabled(FTracker.Waiting());
}

void TWatchSession::Deliver(std::vector<TWatchEvent> events) {
    for (const TWatchEvent& event : events) {
        FView.WatchEvent(event);
        // A Gone event means that nobody answered, so there is no sighting to record.
        if (event.Kind == TWatchEventKind::Gone || FOptions.HistoryPath.empty())
            continue;
        // The block is found by the upper 24 bits and the host is the last byte: an address ending
        // in 7 in the target's third /24 is queued as block 2, host 7, provided that block has a
        // key.
        for (std::size_t block = 0; block < FTarget.BlockCount(); ++block)
            if (FTarget.Block(block).Base == (event.Address & 0xFFFFFF00u) &&
                block < FOptions.Networks.size() && !FOptions.Networks[block].empty()) {
                const auto time =
                    std::chrono::duration_cast<std::chrono::seconds>(event.Time.time_since_epoch())
                        .count();
                FUnrecorded.push_back(
                    {block, {static_cast<int>(event.Address & 0xFF), event.Mac, time}});
            }
    }
    KeepBound();
    RecordNext();
}

void TWatchSession::KeepBound() {
    while (FUnrecorded.size() > MaxUnrecorded)
        FUnrecorded.pop_front();
}

// Before what came since, as the oldest.
void TWatchSession::KeepUnwritten() {
    // With a and b unwritten and c queued since, the queue becomes a, b, c; if that exceeds the
    // bound, a is the first to go.
    FUnrecorded.insert(FUnrecorded.begin(), FWriting.begin(), FWriting.end());
    FWriting.clear();
    KeepBound();
}

// One writer at a time; what comes meanwhile goes with the next.
void TWatchSession::RecordNext() {
    if (FRecording || FUnrecorded.empty())
        return;
    TWatchHistoryThread record;
    record.Mode = TWatchHistoryThread::TMode::Record;
    record.FWnd = FWnd;
    record.FPath = FOptions.HistoryPath;
    // The worker gets a copy grouped by network. This one stays with the session, as a failed
    // write is put back from it.
    FWriting.assign(FUnrecorded.begin(), FUnrecorded.end());
    FUnrecorded.clear();
    for (const auto& [block, sighting] : FWriting) {
        // The index is in range, since Deliver queues only blocks that have a key.
        const std::string& network = FOptions.Networks[block];
        // Only neighbours are grouped, which keeps the order of hearing: blocks 0, 0, 1, 0 give
        // three groups, with the first network in two of them.
        if (record.FSightings.empty() || record.FSightings.back().first != network)
            record.FSightings.push_back({network, {}});
        record.FSightings.back().second.push_back(sighting);
    }
    FRecording = StartHistoryStep(std::move(record));
    // No worker means no WM_WATCH_RECORDED to settle the batch, so it goes back into the queue
    // here.
    if (!FRecording)
        KeepUnwritten();
}

// The step moves into the job, which then owns all it needs and can outlive the session. The stop
// request is ignored on purpose, as a write once begun is finished.
bool TWatchSession::StartHistoryStep(TWatchHistoryThread step) {
    return FWorkers.Start([step = std::move(step)](const TWorkerStop&) { step.Execute(); }).Ok();
}
