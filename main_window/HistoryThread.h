#pragma once

#include "platform/system/Messages.h"
#include "platform/system/Thread.h"
#include "scan/CheckIPs.h"
#include "scan/HostNotes.h"

#include <array>
#include <functional>
#include <string>

// Sent by a recall worker: wParam the scan's serial number, lParam a THistoryRecall that stays
// valid until the window has answered.
constexpr UINT WM_HISTORY_RECALL = WM_USER + 4;
// Every run posts WM_CHECKIP_END to the same window.
static_assert(WM_HISTORY_RECALL != WM_CHECKIP_RESULT && WM_HISTORY_RECALL != WM_FINDHOST_END &&
              WM_HISTORY_RECALL != WM_CHECKIP_END);

struct THistoryRecall {
    std::string Network;
    THostNotesTable Notes;
    bool Known = false; // the history could be read
    std::string Aside;  // a damaged or foreign file was moved here
    std::string Error;
};

using TNetworkKeyQuery = std::function<std::string(const std::string& prefix, TProbeResults)>;

// The history work of one scan, off the UI thread: Recall compares the probe run with the
// history and sends the notes; Record writes the complete run.
class THistoryThread : public TThread {
public:
    enum class TMode { Recall, Record };

    TMode Mode = TMode::Recall;
    HWND FWnd = 0;
    WPARAM FSerial = 0;
    std::string FPath;
    // Recall: the run as probed (Network filled in by the worker); Record: the run to write.
    TRunRecord FRun;
    std::string FPrefix;
    std::array<TProbeResult, HostCount> FResults{};
    TNetworkKeyQuery FNetworkKey;

protected:
    void Execute() override;

private:
    void DoRecall();
    void DoRecord();
};
