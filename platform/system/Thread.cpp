#include "platform/system/Thread.h"

#include <mutex>
#include <system_error>
#include <thread>

namespace {
std::mutex HookLock;
std::function<bool()>& StartFailureHook() {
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
        if (StartFailureHook() && StartFailureHook()())
            return false;
    }
    // Everything this object needs is written before the thread exists: a free-on-terminate
    // thread may have deleted it by the time std::thread's constructor returns.
    const bool detach = FreeOnTerminate;
    FStarted = true;
    try {
        if (detach) {
            std::thread(&TThread::Run, this, true).detach();
        } else {
            FJoin = std::make_unique<TJoin>();
            FJoin->Thread = std::thread(&TThread::Run, this, false);
        }
    } catch (const std::system_error&) {
        FStarted = false; // no thread ran: the object is still the caller's
        return false;
    }
    return true;
}

void TThread::WaitFor() {
    if (FJoin && FJoin->Thread.joinable())
        FJoin->Thread.join();
}

void TThread::Run(bool freeOnTerminate) {
    auto state = FState;
    Execute();
    if (freeOnTerminate)
        delete this;
    state->Finished = true;
}
