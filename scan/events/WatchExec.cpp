/*
 * Turns each event into a program run, queues it and starts a worker unless enough are active. A
 * worker takes runs from the queue until it is empty or a stop is asked for, and reports each end.
 * The queue, the worker count and the flags live in one shared object under one lock, which is not
 * held while a program runs.
 */
#include "WatchExec.h"

#include "platform/base/MacAddress.h"
#include "platform/system/ProgramRun.h"
#include "scan/ScanTarget.h"
#include "scan/WatchReport.h"

#include <deque>
#include <mutex>
#include <utility>

struct TWatchExec::TShared {
    TShared(std::string program, TSay say) : Program(std::move(program)), Say(std::move(say)) {}

    std::string Program;
    TSay Say;
    std::mutex Lock;
    std::deque<TProgramRun> Waiting; // under Lock
    std::size_t Running = 0;         // under Lock: workers taking from Waiting
    bool Failing = false;            // under Lock
    bool OverflowSaid = false;       // under Lock

    // Failures are said on a change only, so that a broken program does not fill the log.
    void Ended(const TResult<TProgramEnd>& end, const TProgramRun& run) {
        // A run that was stopped says nothing about the program, so Failing keeps its value.
        if (end && end->Kind == TProgramEnd::TKind::Stopped)
            return;
        const bool ok = end && end->Ok();
        bool changed = false;
        {
            const std::lock_guard lock(Lock);
            // True only when the state flips: with Failing false, a failed run exchanges in true
            // and gets back false, which equals ok. A second failure gets back true and stays
            // silent.
            changed = std::exchange(Failing, !ok) == ok;
        }
        if (!changed)
            return;
        if (ok)
            Say("exec: " + Program + " works again");
        else
            Say("exec: " + Program + " " + (end ? ProgramEndText(*end, run) : end.Reason()));
    }

    void Work(const TWorkerStop& stop) {
        for (;;) {
            TProgramRun run;
            {
                const std::lock_guard lock(Lock);
                // The empty check and the decrement share one lock with Run's push and count.
                // Otherwise Run could count on a worker that is just leaving, and its event would
                // wait with nobody to take it.
                if (Waiting.empty() || stop.Token.stop_requested()) {
                    --Running;
                    return;
                }
                run = std::move(Waiting.front());
                Waiting.pop_front();
            }
            Ended(RunProgram(run, stop.Wake), run);
        }
    }
};

TWatchExec::TWatchExec(std::string program, TSay say)
    : FShared(std::make_shared<TShared>(std::move(program), std::move(say))) {
}

TWatchExec::~TWatchExec() = default;

void TWatchExec::Run(const TWatchEvent& event, const std::string& network,
                     const TStartWorker& start) {
    TProgramRun run{FShared->Program,
                    FormatWatchEvent(event, TWatchFormat::Json),
                    {std::string("LUMVEX_EVENT=") + WatchEventName(event.Kind),
                     "LUMVEX_ADDRESS=" + WatchEventAddress(event),
                     "LUMVEX_MAC=" + MacText(event.Mac), "LUMVEX_NETWORK=" + network},
                    RunLimit};
    if (event.Device)
        run.Environment.push_back("LUMVEX_DEVICE=" + *event.Device);
    TShared& shared = *FShared;
    {
        const std::lock_guard lock(shared.Lock);
        if (shared.Waiting.size() >= MaxWaiting) {
            if (!std::exchange(shared.OverflowSaid, true))
                shared.Say("exec: " + shared.Program + " is too slow: " +
                           std::to_string(MaxWaiting) + " events wait, further ones are skipped");
            return;
        }
        // Room in the queue ends the overflow, so the next one is said again.
        shared.OverflowSaid = false;
        shared.Waiting.push_back(std::move(run));
        // The active workers will come to this event, as each returns to the queue after its run.
        if (shared.Running >= MaxRuns)
            return;
        ++shared.Running;
    }
    // The worker holds its own reference to the shared state, which therefore outlives this object
    // if a run is still going.
    const auto started = start([shared = FShared](const TWorkerStop& stop) { shared->Work(stop); });
    if (started)
        return;
    {
        const std::lock_guard lock(shared.Lock);
        // Gives back the place counted above, or failed starts would use up MaxRuns. The event
        // stays in Waiting until a worker takes it.
        --shared.Running;
    }
    shared.Ended(started.Err(), TProgramRun{});
}

bool TWatchExec::Failing() const {
    const std::lock_guard lock(FShared->Lock);
    return FShared->Failing;
}
