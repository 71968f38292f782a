#include "scan/HistoryThread.h"

#include "platform/system/MsgWindow.h"
#include "scan/HostIPv6.h"
#include "scan/MacVendor.h"
#include "scan/ScanMessages.h"

void THistoryThread::Execute() const {
    if (Mode == TMode::Recall)
        DoRecall();
    else
        DoRecord();
}

void THistoryThread::DoRecall() const {
    THistoryRecall recall;
    auto open = TScanHistory::Open(FPath);
    TScanHistory* history = open ? open->History.get() : nullptr;
    if (open) {
        recall.Aside = open->Aside;
        recall.Warning = open->Warning;
    } else {
        recall.Error = open.Reason();
    }
    recall.Known = history != nullptr;
    // A /16 has 256 blocks of some 40 KB each: grown one by one they would be copied over and
    // over, each copy held beside the last.
    recall.Blocks.reserve(FBlocks.size());
    // The IPv6 addresses are kept by MAC, whatever the network: read once for every block.
    TRememberedIPv6 ipv6;
    if (history)
        if (const auto seen = history->RecallIPv6())
            ipv6 = RememberedIPv6(*seen);
    for (const TBlockRun& block : FBlocks) {
        TBlockRecall& out = recall.Blocks.emplace_back();
        out.Network = FNetworkKey(block.Block, block.Results);
        std::optional<TNetworkMemory> before;
        if (history) {
            if (auto memory = history->Recall(out.Network)) {
                before = std::move(*memory);
            } else {
                recall.Known = false;
                if (recall.Error.empty())
                    recall.Error = memory.Reason();
            }
        }
        const TRunRecord run = MakeRunRecord(out.Network, FTime, block.Block, block.Cells,
                                             block.Results, block.Sources);
        // Vendors are looked up here: the first lookup reads the registry files.
        out.Notes = NoteHosts(run, before ? &*before : nullptr, TMacVendors::System());
        NoteIPv6(out.Notes, ipv6);
    }
    Post<WM_HISTORY_RECALL>(FWnd, std::move(recall));
}

void THistoryThread::DoRecord() const {
    auto open = TScanHistory::Open(FPath, FOptions);
    TResult<void> outcome;
    if (!open) {
        outcome = open.Err();
    } else {
        // Every /24 in one transaction: a /16 is one sync of the file, not 256.
        if (!FRuns.empty())
            outcome = open->History->Record(FRuns, FHooks);
    }
    Post<WM_HISTORY_RECORDED>(FWnd, std::move(outcome));
}
