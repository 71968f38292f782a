#pragma once

#include "platform/system/Messages.h"
#include "scan/DeviceKind.h"
#include "scan/HostNotes.h"
#include "scan/ResultCells.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// One /24 of a run as the history sees it.
struct TBlockRun {
    TBlock24 Block;
    bool Whole = false; // the run covered every host of it, each probed: a record of the /24
    TResultCells Cells;
    std::array<TProbeResult, HostCount> Results{};
    TNameSources Sources{};
    std::vector<std::pair<int, TDeviceKind>> Kinds; // by host number, those with evidence
};

// What the history held before this run, per /24 of it, in the run's order.
struct TBlockRecall {
    std::string Network; // the key the history knows the /24 by
    THostNotesTable Notes;
};

struct THistoryRecall {
    std::vector<TBlockRecall> Blocks;
    bool Known = false;  // the history could be read
    std::string Aside;   // a damaged or foreign file was moved here
    std::string Warning; // where to, and why
    std::string Error;   // why it could not be read
};

// The history work of one scan, off the UI thread: Recall compares the probe run with the
// history and posts the notes (WM_HISTORY_RECALL); Record writes the runs of every whole /24
// of the finished run and posts the outcome (WM_HISTORY_RECORDED). A write, once begun, is
// finished: the run's stop does not cut it short, and the end of the program waits for it.
class THistoryThread {
public:
    enum class TMode { Recall, Record };

    TMode Mode = TMode::Recall;
    HWND FWnd = 0; // the run's
    std::string FPath;
    THistoryOptions FOptions; // Record: how long runs are kept
    THistoryHooks FHooks;     // Record: test seam
    THistoryTime FTime = 0;
    std::vector<TBlockRun> FBlocks; // Recall
    // Record: one per whole /24, under the key the recall found. Only the hosts in use, so a
    // sparse /16 is kilobytes where its blocks are megabytes.
    std::vector<TRunRecord> FRuns;
    TNetworkKeyQuery FNetworkKey;

    void Execute() const;

private:
    void DoRecall() const;
    void DoRecord() const;
};
