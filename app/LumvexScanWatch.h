#pragma once

#include "LumvexScanCommandLine.h"
#include "platform/net/ProbeRate.h"
#include "scan/ScanSession.h"
#include "scan/WatchReport.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// lumvex-scan --watch: one scan, then listening until SIGINT or SIGTERM.
struct TWatchCommand {
    TProbeRate Rate;
    bool Names = true;
    TWatchFormat Format = TWatchFormat::Tsv;
    int IntervalSeconds = 0; // 0: nothing is sent after the first scan
    bool Syslog = false;
    std::string MetricsFile; // empty: none
    std::optional<TListenAddress> MetricsListen;
    bool Journal = false;   // also when under systemd
    std::string Exec;       // empty: none
    bool TestEvent = false; // one test event through every path instead of the watch
    std::string WatchList;  // empty: none
    // Says on stderr how the first scan probes.
    std::function<void(const TScanSession&)> Describe;
};

// Blocks SIGINT and SIGTERM in this thread and every thread it starts later, so that both
// reach the watch's signal descriptor instead of ending the process unflushed. Called before
// any thread exists.
void BlockStopSignals();

// Runs the watch of every target in the running Qt application, each on its interface, until a
// stop signal, or until every target failed; the exit status (0 on a stop signal, 1 when the
// first scan or the listening of any target failed: the others go on). With TestEvent, sends one
// test event of each target's address and ends: 0 when every path took them. The workers of
// its runs may still finish a history write: the caller waits for them.
int RunWatch(std::vector<TNetworkTarget> targets, TWatchCommand command);
