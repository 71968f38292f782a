#pragma once

#include "platform/base/Result.h"
#include "platform/base/WorkerStart.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

// A stop request of one worker of a run, apart from the run's own, and whether it ended;
// shared by the worker and whoever keeps a copy.
class TThreadRef {
public:
    TThreadRef() = default;
    static TThreadRef New() { return TThreadRef(std::make_shared<TState>()); }

    void Terminate() { // a no-op once it has ended
        if (FState)
            FState->Terminated = true;
    }
    bool Terminated() const { return FState && FState->Terminated; }
    void SetFinished() const { // the shared state, not this handle
        if (FState)
            FState->Finished = true;
    }
    bool Finished() const { return !FState || FState->Finished; } // or it never ran
    explicit operator bool() const { return FState != nullptr; }

private:
    struct TState {
        std::atomic<bool> Terminated{false};
        std::atomic<bool> Finished{false};
    };
    explicit TThreadRef(std::shared_ptr<TState> state) : FState(std::move(state)) {}
    std::shared_ptr<TState> FState;
};

// How long the end of a program waits for the workers of its runs: a history write of a /16
// takes a fraction of it, and a resolver that never answers does not hold the program.
inline constexpr std::chrono::seconds EndOfMainWait{10};

// Test seam of a run's workers, carried in its options: when set and it answers true, a start
// fails as if the system had no threads left.
using TStartFailure = std::function<bool()>;

// The workers of one run. Each starts with the run's stop token and wake descriptor; the
// destructor requests the stop and returns at once, so a UI thread never waits on a worker.
// The threads of an owner already gone are joined by WaitForRetired, at the end of main, or
// by a later owner's start or end once they have finished.
class TWorkers {
public:
    explicit TWorkers(TStartFailure startFailure = {});
    ~TWorkers();
    TWorkers(const TWorkers&) = delete;
    TWorkers& operator=(const TWorkers&) = delete;

    // stackBytes 0 gives the system's default (8 MiB with glibc).
    TResult<void> Start(TWorkerBody body, std::size_t stackBytes = 0);
    // For a call that cannot be cancelled (getnameinfo): a thread nobody stops or joins, which
    // may outlive the run. body must own everything it touches.
    TResult<void> StartAbandonable(std::function<void()> body, std::size_t stackBytes = 0);
    // Start, for a layer that cannot see this class.
    TStartWorker Starter() const;

    void RequestStop();
    // No worker of this owner runs.
    bool Idle() const;
    // Waits until no worker runs and joins them all; false when the deadline came first.
    bool WaitUntilIdle(std::chrono::steady_clock::time_point deadline);

    // Joins the workers of every owner destroyed so far; false when the deadline came first.
    static bool WaitForRetired(std::chrono::steady_clock::time_point deadline);

    // glibc gives threads malloc arenas of their own, each reserving 64 MiB of address space,
    // up to eight per processor: hundreds of workers would reserve gigabytes. A couple of
    // shared arenas serve workers that mostly wait. Called at start, before any thread.
    static void ShareMallocArenas();

    struct TGroup;

private:
    std::shared_ptr<TGroup> FGroup;
};
