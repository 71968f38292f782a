/*
 * Does the watch's history work on a worker: in Record mode it writes the sightings network by
 * network, otherwise it gathers the MACs the history holds for the networks. Either way it ends by
 * posting one message to the window, failures included.
 */
#include "scan/WatchHistoryThread.h"

#include "platform/system/MsgWindow.h"
#include "scan/MacVendor.h"
#include "scan/ScanMessages.h"

void TWatchHistoryThread::Execute() const {
    if (Mode == TMode::Known) {
        // The first lookup reads the registry files: here, not on the UI thread at the first
        // event.
        TMacVendors::System().VendorOf({});
        if (FPath.empty() || FNetworks.empty()) {
            Post<WM_WATCH_KNOWN>(FWnd, TWatchKnown{});
            return;
        }
    }
    auto open = TScanHistory::Open(FPath);
    if (Mode == TMode::Record) {
        TResult<void> outcome;
        if (!open)
            outcome = open.Err();
        // The first failure ends the loop: networks already written stay so, later ones are not
        // tried.
        for (const auto& [network, sightings] : FSightings) {
            if (!open || !outcome)
                break;
            outcome = open->History->RecordSightings(network, sightings);
        }
        Post<WM_WATCH_RECORDED>(FWnd, std::move(outcome));
        return;
    }
    TWatchKnown known;
    if (!open)
        known.Error = open.Reason();
    for (const std::string& network : FNetworks) {
        if (!open)
            break;
        auto memory = open->History->Recall(network);
        if (!memory) {
            // The MACs gathered from earlier networks are still posted, together with this error.
            known.Error = memory.Reason();
            break;
        }
        // A MAC seen at two hosts is listed twice.
        for (const THostMemory& host : memory->Hosts)
            for (const TSeenMac& seen : host.Macs)
                known.Macs.push_back(seen.Mac);
    }
    Post<WM_WATCH_KNOWN>(FWnd, std::move(known));
}
