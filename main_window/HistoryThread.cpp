#include "main_window/HistoryThread.h"

#include "platform/system/MsgWindow.h"
#include "scan/MacVendor.h"

#include <cstdio>

void THistoryThread::Execute() {
    if (Mode == TMode::Recall)
        DoRecall();
    else
        DoRecord();
}

void THistoryThread::DoRecall() {
    THistoryRecall recall;
    recall.Network = FRun.Network = FNetworkKey(FPrefix, FResults);
    std::optional<TNetworkMemory> before;
    THistoryOpen open = TScanHistory::Open(FPath);
    if (!open.Warning.empty())
        std::fprintf(stderr, "lumvex: %s\n", open.Warning.c_str());
    recall.Aside = open.Aside;
    if (open.History)
        before = open.History->Recall(FRun.Network, recall.Error);
    else
        recall.Error = open.Error;
    recall.Known = before.has_value();
    // Vendors are looked up here: the first lookup reads the registry files.
    recall.Notes = NoteHosts(FRun, before ? &*before : nullptr, TMacVendors::System());
    // Sent, not posted: the notes stay here until the window has copied them.
    SendMessage(FWnd, WM_HISTORY_RECALL, FSerial, reinterpret_cast<LPARAM>(&recall));
}

void THistoryThread::DoRecord() {
    THistoryOpen open = TScanHistory::Open(FPath);
    std::string error = open.Error;
    if (!open.History || !open.History->Record(FRun, error))
        std::fprintf(stderr, "lumvex: history not written: %s\n", error.c_str());
}
