#pragma once

#include "platform/system/Messages.h"
#include "scan/history/ScanHistory.h"

#include <string>
#include <vector>

// The MACs the history holds for the watched networks.
struct TWatchKnown {
    std::vector<TMacAddress> Macs;
    std::string Error; // why the history could not be read
};

// The history work of a watch, off the UI thread: Known reads the vendors' registry and every
// MAC the history holds for the networks (WM_WATCH_KNOWN); Record writes sightings
// (WM_WATCH_RECORDED). A write, once begun, is finished: the end of the program waits for it.
class TWatchHistoryThread {
public:
    enum class TMode { Known, Record };

    TMode Mode = TMode::Known;
    HWND FWnd = 0;
    std::string FPath;
    std::vector<std::string> FNetworks; // Known: the keys to read
    // Record: by network key.
    std::vector<std::pair<std::string, std::vector<TSighting>>> FSightings;

    void Execute() const;
};
