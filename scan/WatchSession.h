#pragma once

#include "platform/net/ArpWatchListener.h"
#include "platform/system/Messages.h"
#include "platform/system/Timer.h"
#include "platform/system/Workers.h"
#include "scan/ScanSession.h"
#include "scan/WatchHistoryThread.h"
#include "scan/WatchTracker.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Senders the listener heard and the session has not taken yet: one message per batch, and
// a bound, so that a UI thread busy elsewhere cannot make a flood pile up in its queue.
struct TWatchInbox {
    static constexpr std::size_t MaxPending = 16384;
    std::mutex Lock;
    std::vector<TArpHeard> Pending; // under Lock
    std::size_t Dropped = 0;        // under Lock: heard while Pending was full
};

// What a watch says besides its events.
struct TWatchNotice {
    enum class TKind {
        LinkDown,    // nothing can be heard until it comes back
        LinkUp,      // listening again
        Dropping,    // the inbox was full: the excess is dropped
        Flood,       // what a flood of unconfirmed MACs brought, summarised (WatchSummaryText)
        Failed,      // the listener cannot go on
        History,     // the history could not be read, or writing it started to fail
        HistoryBack, // writing the history works again; what was held meanwhile is in it
    };
    TKind Kind = TKind::LinkDown;
    std::string Reason;
};

// What a watch tells its view, on the UI thread.
class IWatchView {
public:
    virtual ~IWatchView() = default;
    virtual void WatchEvent(const TWatchEvent& event) = 0;
    virtual void WatchNotice(const TWatchNotice& notice) = 0;
    // Every sender heard, before the events it brings (address in host byte order).
    virtual void WatchSighted(std::uint32_t address, const TMacAddress& mac) {
        (void)address, (void)mac;
    }
};

struct TWatchOptions {
    TListenOptions Listen;   // the interface and the source
    std::string HistoryPath; // empty: no history
    // The history's key of each /24 of the target, in its order; empty: not recorded.
    std::vector<std::string> Networks;
    TWatchClock Clock = SystemWatchClock();
    // How DHCP is heard on the interface while listening; none: it is not.
    TNamedDhcpLinkOpener ListenDhcp;
    TStartFailure StartFailure; // test seam of the watch's workers
};

// The source a watch can have here: every ARP packet with CAP_NET_RAW, else the kernel's
// neighbour notices.
TWatchSource PermittedWatchSource();

// The addresses a finished scan found in use, with every MAC that answered for each.
std::vector<TWatchHost> WatchHostsOf(const TScanSession& session);
// The history's keys of the scan's /24s, as its recall named them.
std::vector<std::string> WatchNetworksOf(const TScanSession& session);

// Listening between searches: the listener's senders go through the tracker, its events to
// the view and, as sightings, into the history. Made, used and destroyed on the UI thread;
// destroying it stops the listener without waiting for it, and a history write under way is
// finished: the end of the program waits for them (TWorkers::WaitForRetired).
class TWatchSession {
public:
    TWatchSession(TScanTarget target, TWatchOptions options, IWatchView& view);
    ~TWatchSession();
    TWatchSession(const TWatchSession&) = delete;
    TWatchSession& operator=(const TWatchSession&) = delete;

    // Begins with what the scan found; the reason when nothing could be listened to.
    TResult<void> Start(const std::vector<TWatchHost>& inUse);
    // A rescan's answers: changes, and gone for what no longer answers.
    void Rescanned(const std::vector<TWatchHost>& inUse);

    // Starts a worker of this watch's own (an event hook's run): destroying the watch stops it.
    TStartWorker Starter() const { return FWorkers.Starter(); }
    TWatchSource Source() const { return FOptions.Listen.Source; }
    const TScanTarget& Target() const { return FTarget; }
    const TWatchTracker& Tracker() const { return FTracker; }
    // What DHCP has said on the link since the watch started (leases, pool, host names).
    const TDhcpWireBook& DhcpWire() const { return *FDhcpWire; }
    // Why the watch does not hear DHCP on its link although it was to; empty when it does.
    const std::string& DhcpUnheard() const { return FDhcpUnheard; }
    // Sightings held for the next history write, and whether one is under way.
    std::size_t Unrecorded() const { return FUnrecorded.size(); }
    bool Recording() const { return FRecording; }

private:
    using TBlockSighting = std::pair<std::size_t, TSighting>; // with the index of its /24

    void MsgWndProc(TMessage& message);
    void TakeHeard();
    void Deliver(std::vector<TWatchEvent> events);
    void TakeWaiting();
    void RecordNext();
    void KeepBound();
    void KeepUnwritten();
    bool StartHistoryStep(TWatchHistoryThread step);

    TScanTarget FTarget;
    TWatchOptions FOptions;
    TWorkers FWorkers{FOptions.StartFailure};
    IWatchView& FView;
    HWND FWnd = 0;
    TWatchTracker FTracker;
    std::shared_ptr<TWatchInbox> FInbox = std::make_shared<TWatchInbox>();
    std::shared_ptr<TDhcpWireBook> FDhcpWire = std::make_shared<TDhcpWireBook>();
    std::unique_ptr<TDhcpListener> FDhcpListener;
    std::string FDhcpUnheard;
    std::unique_ptr<TArpWatchListener> FListener;
    // Sightings not yet written, oldest first; bounded, should the history keep failing.
    std::deque<TBlockSighting> FUnrecorded;
    // The write under way: held again should it fail.
    std::vector<TBlockSighting> FWriting;
    bool FRecording = false;
    bool FWriteFailing = false; // the last write failed: said once, and once when one works
    bool FInboxDroppingSaid = false;
    TTimer FWaitTicker; // while the tracker holds events or a summary back
};
