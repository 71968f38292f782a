/*
 * Runs Execute on a std::thread in one of two ways: joinable and kept in FJoin for WaitFor, or
 * detached, with the object deleting itself at the end. Terminate and Finished on a TThreadRef
 * work through the state object and not through the thread object.
 */
#include "platform/Thread.h"

#include <mutex>
#include <system_error>
#include <thread>

namespace {
std::mutex HookLock;
std::function<bool()>& StartFailureHook() {
    // Created on first use and never deleted, so no exit-time destructor can take it from a thread
    // that is still starting another.
    static auto* hook = new std::function<bool()>;
    return *hook;
}
} // namespace

struct TThread::TJoin {
    std::thread Thread;
};

void TThreadRef::Terminate() {
    if (FState)
        FState->Terminated = true;
}

bool TThreadRef::Finished() const {
    return !FState || FState->Finished;
}

TThread::TThread() = default;

TThread::~TThread() {
    // Destroying a std::thread that is still joinable ends the program, hence the detach.
    if (FJoin && FJoin->Thread.joinable())
        FJoin->Thread.detach();
}

void TThread::SetStartFailureHook(std::function<bool()> hook) {
    std::lock_guard guard(HookLock);
    StartFailureHook() = std::move(hook);
}

bool TThread::Resume() {
    if (FStarted)
        return true;
    {
        std::lock_guard guard(HookLock);
        // A hook that returns true makes the start fail. It runs with HookLock held, so it must
        // not call SetStartFailureHook itself.
        if (StartFailureHook() && StartFailureHook()())
            return false;
    }
    // Read before the thread exists: a free-on-terminate thread may be gone by the time
    // std::thread's constructor returns.
    const bool detach = FreeOnTerminate;
    auto join = std::make_unique<TJoin>();
    try {
        if (detach) {
            std::thread(&TThread::Run, this, true).detach();
        } else {
            join->Thread = std::thread(&TThread::Run, this, false);
            FJoin = std::move(join);
        }
    } catch (const std::system_error&) {
        return false;
    }
    FStarted = !detach; // a detached thread may already have freed this object
    return true;
}

void TThread::WaitFor() {
    if (FJoin && FJoin->Thread.joinable())
        FJoin->Thread.join();
}

void TThread::Run(bool freeOnTerminate) {
    // Copied first, because after delete this the member is gone while Finished still has to be
    // set.
    auto state = FState;
    Execute();
    if (freeOnTerminate)
        delete this;
    state->Finished = true;
}
