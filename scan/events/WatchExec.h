#pragma once

#include "platform/base/WorkerStart.h"
#include "scan/WatchTracker.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// lumvex-scan --exec: each event runs one program with the event's JSON line on its standard
// input and LUMVEX_EVENT, LUMVEX_ADDRESS, LUMVEX_MAC and LUMVEX_NETWORK in its environment. At
// most MaxRuns run at once, the events beyond wait their turn (up to MaxWaiting); each run
// is killed after RunLimit. Nothing here waits for a run: runs are workers of the owner whose
// starter is given, which stops (kills) and joins them. A failure is said once, and once when
// a run works again. Used on one thread; the runs on their own.
class TWatchExec {
public:
    static constexpr std::size_t MaxRuns = 4;
    static constexpr std::size_t MaxWaiting = 256;
    static constexpr std::chrono::seconds RunLimit{10};

    using TSay = std::function<void(const std::string& line)>; // called from the runs' threads
    TWatchExec(std::string program, TSay say);
    ~TWatchExec();
    TWatchExec(const TWatchExec&) = delete;
    TWatchExec& operator=(const TWatchExec&) = delete;

    // network: the event's, as the metrics label it ("10.77.0.0/24").
    void Run(const TWatchEvent& event, const std::string& network, const TStartWorker& start);
    // The last run failed (or could not be started).
    bool Failing() const;

    struct TShared;

private:
    std::shared_ptr<TShared> FShared;
};
