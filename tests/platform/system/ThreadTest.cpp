/*
 * Checks the life of a TThread: it is made suspended, runs Execute after Resume, and is then
 * waited for by its owner or deletes itself when FreeOnTerminate is set. A TThreadRef taken
 * beforehand can still be asked once the object is gone. The probe thread stays in Execute until
 * released, which lets a test fix the order of events.
 */
#include "platform/system/Thread.h"
#include "tests/Sync.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Counts its own runs and destructions; blocks in Execute until released.
class TProbeThread : public TThread {
public:
    // The counters belong to the test, so deaths can still be read after the object is deleted.
    TProbeThread(std::atomic<int>& runs, std::atomic<int>& deaths) : FRuns(runs), FDeaths(deaths) {}
    ~TProbeThread() override { ++FDeaths; }

    void Release() {
        std::lock_guard guard(Lock);
        Released = true;
        // Notified under the lock: Execute cannot return before the guard lets go, so a thread
        // that frees itself cannot destroy Changed during this call.
        Changed.notify_all();
    }

    std::mutex Lock;
    std::condition_variable Changed;
    bool Released = false;
    bool SawTerminate = false;

protected:
    void Execute() override {
        ++FRuns;
        std::unique_lock guard(Lock);
        // The predicate also covers a Release that comes before the wait starts, which would
        // otherwise be missed.
        Changed.wait(guard, [&] { return Released; });
        SawTerminate = Terminated();
    }

private:
    std::atomic<int>& FRuns;
    std::atomic<int>& FDeaths;
};

TEST(Thread, CreatedSuspendedRunsOnlyAfterResume) {
    std::atomic<int> runs{0}, deaths{0};
    TProbeThread thread(runs, deaths);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(thread.Ref().Finished());
    ASSERT_TRUE(thread.Resume());
    // Terminate comes before Release, so the flag is set by the time Execute wakes and reads it.
    thread.Terminate();
    thread.Release();
    thread.WaitFor();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(thread.SawTerminate);
    EXPECT_TRUE(thread.Ref().Finished());
}

TEST(Thread, FreeOnTerminateDeletesItselfAndItsRefStaysSafe) {
    std::atomic<int> runs{0}, deaths{0};
    auto* thread = new TProbeThread(runs, deaths);
    thread->FreeOnTerminate = true;
    // Taken while the object surely exists. After Release the thread may delete itself at any
    // moment, and the pointer must not be used again.
    TThreadRef ref = thread->Ref();
    ASSERT_TRUE(thread->Resume());
    thread->Release();
    ASSERT_TRUE(WaitUntil([&] { return ref.Finished(); })) << "the thread did not finish";
    EXPECT_EQ(deaths, 1);
    ref.Terminate(); // after the thread has freed itself
    EXPECT_TRUE(ref.Finished());
}

class TStackThread : public TThread {
public:
    std::size_t Stack = 0;

protected:
    void Execute() override {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &Stack);
        pthread_attr_destroy(&attributes);
    }
};

TEST(Thread, RunsOnTheStackSizeAskedFor) {
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "the thread sanitizer enlarges small stacks for its own use";
#endif
    // 128 KiB must be met exactly; 0 asks for no particular size.
    for (const std::size_t asked : {std::size_t(128 * 1024), std::size_t(0)}) {
        TStackThread thread;
        thread.StackSize = asked;
        ASSERT_TRUE(thread.Resume());
        thread.WaitFor();
        if (asked)
            EXPECT_EQ(thread.Stack, asked);
        else
            EXPECT_GE(thread.Stack, std::size_t(1024 * 1024)); // the system's default
    }
}

TEST(Thread, FailedStartLeavesTheObjectWithTheCaller) {
    std::atomic<int> runs{0}, deaths{0};
    TThread::SetStartFailureHook([] { return true; });
    auto* thread = new TProbeThread(runs, deaths);
    thread->FreeOnTerminate = true;
    EXPECT_FALSE(thread->Resume());
    // The hook is static and would make later starts fail too.
    TThread::SetStartFailureHook(nullptr);
    EXPECT_EQ(deaths, 0);
    // FreeOnTerminate has no effect without a run, so the caller still has to delete the object.
    delete thread;
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(deaths, 1);
}

} // namespace
