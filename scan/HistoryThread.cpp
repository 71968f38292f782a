#include "scan/HistoryThread.h"

#include "platform/system/MsgWindow.h"
#include "scan/MacVendor.h"
#include "scan/ScanMessages.h"
#include "scan/ScanSession.h"

void THistoryThread::Execute() {
    if (Mode == TMode::Recall)
        DoRecall();
    else
        DoRecord();
}

void THistoryThread::DoRecall() {
    THistoryRecall recall;
    THistoryOpen open = TScanHistory::Open(FPath);
    recall.Aside = open.Aside;
    recall.Warning = open.Warning;
    recall.Error = open.History ? std::string() : open.Error;
    recall.Known = open.History != nullptr;
    for (const TBlockRun& block : FBlocks) {
        TBlockRecall& out = recall.Blocks.emplace_back();
        out.Network = FNetworkKey(block.Block, block.Results);
        std::optional<TNetworkMemory> before;
        std::string error;
        if (open.History && !(before = open.History->Recall(out.Network, error))) {
            recall.Known = false;
            if (recall.Error.empty())
                recall.Error = error;
        }
        const TRunRecord run = MakeRunRecord(out.Network, FTime, block.Block, block.Cells,
                                             block.Results, block.Sources);
        // Vendors are looked up here: the first lookup reads the registry files.
        out.Notes = NoteHosts(run, before ? &*before : nullptr, TMacVendors::System());
    }
    PostMessage(FRun->Wnd, WM_HISTORY_RECALL, std::move(recall));
}

void THistoryThread::DoRecord() {
    THistoryOpen open = TScanHistory::Open(FPath);
    TResult<void> outcome;
    if (!open.History) {
        outcome = Error(open.Error);
    } else {
        for (std::size_t i = 0; i < FBlocks.size() && i < FNetworks.size(); ++i) {
            const TBlockRun& block = FBlocks[i];
            if (!block.Whole)
                continue;
            std::string error;
            const TRunRecord run = MakeRunRecord(FNetworks[i], FTime, block.Block, block.Cells,
                                                 block.Results, block.Sources);
            if (!open.History->Record(run, error) && outcome)
                outcome = Error(error);
        }
    }
    PostMessage(FRun->Wnd, WM_HISTORY_RECORDED, std::move(outcome));
}

bool StartHistoryThread(THistoryThread* worker) {
    worker->FreeOnTerminate = true;
    if (worker->Resume())
        return true;
    delete worker;
    return false;
}
