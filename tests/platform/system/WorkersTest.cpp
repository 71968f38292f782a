/*
 * Checks TWorkers, which starts threads, asks them to stop and waits for them up to a deadline. A
 * worker's body receives a TWorkerStop with a stop token and a pollable descriptor, and both
 * RequestStop and destroying the TWorkers reach it through either. Destruction does not wait, so
 * the workers it leaves are awaited through the static WaitForRetired. Further tests cover refused
 * starts, threads that do not count as workers, and stack sizes.
 */
#include "platform/system/Workers.h"
#include "tests/RowName.h"
#include "tests/Sync.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// How a worker waits for its stop, and how its owner asks for it.
enum class TWait { Token, Wake };
enum class TEnd { RequestStop, Destroy };

struct TStopCase {
    const char* Name;
    TWait Wait;
    TEnd End;
};

class WorkersStop : public testing::TestWithParam<TStopCase> {};

// A worker that would wait for a minute unless its stop reaches it.
void WaitForStop(const TWorkerStop& stop, TWait wait, std::atomic<bool>& sawStop) {
    if (wait == TWait::Token) {
        // Shared with nobody: it is here only because wait_for needs a lock to release.
        std::mutex lock;
        std::unique_lock guard(lock);
        // The predicate is constantly false, so only the token or the 60 s end the wait, and
        // stop_requested tells which.
        std::condition_variable_any().wait_for(guard, stop.Token, 60s, [] { return false; });
        sawStop = stop.Token.stop_requested();
    } else {
        pollfd wake{stop.Wake, POLLIN, 0};
        // poll returns 0 on a timeout, so 1 with POLLIN means the stop arrived. The descriptor is
        // not read, as that could take the signal from the other worker.
        sawStop = poll(&wake, 1, 60000) == 1 && (wake.revents & POLLIN);
    }
}

TEST_P(WorkersStop, ReachesAWaitingWorker) {
    const TStopCase& row = GetParam();
    auto workers = std::make_unique<TWorkers>();
    std::atomic<bool> sawStop{false};
    // Two workers: the wake descriptor stays readable for every one that polls it.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(
            workers->Start([&](const TWorkerStop& stop) { WaitForStop(stop, row.Wait, sawStop); }));
    EXPECT_FALSE(workers->Idle());
    if (row.End == TEnd::RequestStop) {
        workers->RequestStop();
        // Ten seconds is well below the worker's own minute, so success means the stop woke it.
        EXPECT_TRUE(workers->WaitUntilIdle(TClock::now() + 10s)) << "the workers did not stop";
        EXPECT_TRUE(workers->Idle());
    } else {
        workers.reset(); // returns without waiting for them
        // The workers refer to row and sawStop in this frame, so they have to end before the test
        // returns.
        EXPECT_TRUE(TWorkers::WaitForRetired(TClock::now() + 10s)) << "the workers did not stop";
    }
    EXPECT_TRUE(sawStop);
}

INSTANTIATE_TEST_SUITE_P(
    Workers, WorkersStop,
    testing::Values(TStopCase{"TokenByRequest", TWait::Token, TEnd::RequestStop},
                    TStopCase{"TokenByDestruction", TWait::Token, TEnd::Destroy},
                    TStopCase{"WakeByRequest", TWait::Wake, TEnd::RequestStop},
                    TStopCase{"WakeByDestruction", TWait::Wake, TEnd::Destroy}),
    RowName);

TEST(Workers, WaitUntilIdleIsBoundedAndReleasesWhatTheWorkersHeld) {
    TWorkers workers;
    EXPECT_TRUE(workers.Idle()) << "no worker started yet";
    // A deadline that is already due still succeeds when there is nothing to wait for.
    EXPECT_TRUE(workers.WaitUntilIdle(TClock::now()));
    TGate gate(false);
    auto held = std::make_shared<int>(0);
    // held is captured by value, so the worker's body adds to its use count until it is destroyed.
    ASSERT_TRUE(workers.Start([&gate, held](const TWorkerStop&) { gate.Wait(); }));
    // A worker that ignores its stop keeps the run busy: the wait gives up at its deadline.
    workers.RequestStop();
    EXPECT_FALSE(workers.WaitUntilIdle(TClock::now() + 20ms));
    EXPECT_FALSE(workers.Idle());
    gate.Open();
    ASSERT_TRUE(workers.WaitUntilIdle(TClock::now() + 10s));
    EXPECT_TRUE(workers.Idle());
    // The run may count as idle only after the captures are gone; otherwise this could still see
    // the worker's share.
    EXPECT_EQ(held.use_count(), 1) << "the worker's captures outlived it";
}

TEST(Workers, StartFailureFromTheOptionsFailsEveryStart) {
    int asked = 0;
    // True makes the start fail. It is asked once per attempt, so of the five below numbers 1, 3
    // and 5 fail, and 2 and 4 run.
    TWorkers workers([&] { return ++asked % 2 == 1; }); // the first, third, ... start fail
    std::atomic<int> ran{0};
    const TWorkerBody body = [&](const TWorkerStop&) { ++ran; };
    EXPECT_FALSE(workers.Start(body));
    EXPECT_TRUE(workers.Start(body));
    EXPECT_FALSE(workers.Starter()(body));
    EXPECT_TRUE(workers.Starter()(body));
    EXPECT_FALSE(workers.StartAbandonable([&] { ++ran; }));
    ASSERT_TRUE(workers.WaitUntilIdle(TClock::now() + 10s));
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(asked, 5);
}

TEST(Workers, AStoppingRunStartsNothing) {
    TWorkers workers;
    // Taken before the stop, to show that a starter already handed out follows the run's later
    // state.
    const TStartWorker starter = workers.Starter();
    workers.RequestStop();
    std::atomic<int> ran{0};
    EXPECT_FALSE(workers.Start([&](const TWorkerStop&) { ++ran; }));
    EXPECT_FALSE(starter([&](const TWorkerStop&) { ++ran; }));
    EXPECT_FALSE(workers.StartAbandonable([&] { ++ran; }));
    EXPECT_TRUE(workers.Idle());
    EXPECT_EQ(ran, 0);
}

TEST(Workers, AnAbandonableThreadIsNoWorkerOfTheRun) {
    TWorkers workers;
    // Shared and captured by value: nobody joins this thread, so it may outlive the test's frame.
    auto gate = std::make_shared<TGate>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(workers.StartAbandonable([gate, ended] {
        gate->Wait();
        *ended = true;
    }));
    // The thread is still held at the gate, yet the run is idle.
    EXPECT_TRUE(workers.Idle());
    EXPECT_TRUE(workers.WaitUntilIdle(TClock::now()));
    gate->Open();
    EXPECT_TRUE(WaitUntil([&] { return ended->load(); }));
}

TEST(Workers, RunsOnTheStackSizeAskedFor) {
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "the thread sanitizer enlarges small stacks for its own use";
#endif
    for (const std::size_t asked : {std::size_t(128 * 1024), std::size_t(0)}) {
        TWorkers workers;
        // Read only after WaitUntilIdle has succeeded, when the worker has finished writing it.
        std::size_t stack = 0;
        ASSERT_TRUE(workers.Start(
            [&](const TWorkerStop&) {
                pthread_attr_t attributes;
                // Gives the running thread's actual attributes, not the ones requested; the
                // destroy below releases what this call allocated.
                pthread_getattr_np(pthread_self(), &attributes);
                pthread_attr_getstacksize(&attributes, &stack);
                pthread_attr_destroy(&attributes);
            },
            asked));
        ASSERT_TRUE(workers.WaitUntilIdle(TClock::now() + 10s));
        if (asked)
            EXPECT_EQ(stack, asked);
        else
            EXPECT_GE(stack, std::size_t(1024 * 1024)); // the system's default
    }
}

} // namespace
