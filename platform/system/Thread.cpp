/*
 * Runs a worker object's Execute on a pthread and settles who frees what. Resume hands a
 * heap-allocated TStart to Start, which calls Run on the new thread. Stopping is cooperative:
 * Terminate only sets a flag that Execute has to look at. That flag and the end mark live in a
 * shared state, which TThreadRef can read after the worker is gone.
 */
#include "platform/system/Thread.h"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <climits>
#include <mutex>

namespace {
std::mutex HookLock;
std::function<bool()>& StartFailureHook() {
    static auto* hook = new std::function<bool()>;
    return *hook;
}
} // namespace

struct TThread::TJoin {
    pthread_t Thread{};
    bool Joinable = false;
};

struct TThread::TStart {
    TThread* Self;
    bool FreeOnTerminate;
};

void* TThread::Start(void* start) {
    // Copied and freed first, because Run may delete Self.
    const TStart copy = *static_cast<TStart*>(start);
    delete static_cast<TStart*>(start);
    copy.Self->Run(copy.FreeOnTerminate);
    return nullptr;
}

void TThreadRef::Terminate() {
    if (FState)
        FState->Terminated = true;
}

bool TThreadRef::Finished() const {
    return !FState || FState->Finished;
}

TThread::TThread() = default;

// Detaching lets the system reclaim a thread nobody joined; it neither stops nor waits for it.
TThread::~TThread() {
    if (FJoin && FJoin->Joinable)
        pthread_detach(FJoin->Thread);
}

void TThread::ShareMallocArenas() {
    mallopt(M_ARENA_MAX, 2);
}

void TThread::SetStartFailureHook(std::function<bool()> hook) {
    std::lock_guard guard(HookLock);
    StartFailureHook() = std::move(hook);
}

bool TThread::Resume() {
    // An object runs at most one thread: after a successful start, further calls return true and
    // do nothing, even once Execute has ended.
    if (FStarted)
        return true;
    {
        std::lock_guard guard(HookLock);
        // The hook runs with HookLock held, so it must not call SetStartFailureHook, which would
        // deadlock.
        if (StartFailureHook() && StartFailureHook()())
            return false;
    }
    // Everything this object needs is written before the thread exists: a free-on-terminate
    // thread may have deleted it by the time pthread_create returns.
    const bool detach = FreeOnTerminate;
    FStarted = true;
    if (!detach)
        FJoin = std::make_unique<TJoin>();
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Sizes below PTHREAD_STACK_MIN would be refused and the default kept, so a request of 1 byte
    // is raised to that minimum.
    if (StackSize > 0)
        pthread_attr_setstacksize(&attributes, std::max<std::size_t>(StackSize, PTHREAD_STACK_MIN));
    pthread_attr_setdetachstate(&attributes,
                                detach ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE);
    pthread_t thread;
    auto* start = new TStart{this, detach};
    const bool started = pthread_create(&thread, &attributes, &TThread::Start, start) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        delete start;
        FStarted = false; // no thread ran: the object is still the caller's
        FJoin.reset();
        return false;
    }
    // Tests the local copy, since the member may already be freed.
    if (!detach) {
        FJoin->Thread = thread;
        FJoin->Joinable = true;
    }
    return true;
}

// Returns at once for a thread that never started, frees itself or was joined before.
void TThread::WaitFor() {
    if (FJoin && FJoin->Joinable) {
        pthread_join(FJoin->Thread, nullptr);
        FJoin->Joinable = false;
    }
}

void TThread::Run(bool freeOnTerminate) {
    // This copy keeps the state alive past "delete this". Finished is set last, so whoever sees it
    // true knows that a self-freeing worker's destructor has run.
    auto state = FState;
    Execute();
    if (freeOnTerminate)
        delete this;
    state->Finished = true;
}

// The worker must come from new. Take any Ref before this call: the pointer may be dangling
// afterwards, whichever result is returned.
bool StartFreeOnTerminate(TThread* worker) {
    worker->FreeOnTerminate = true;
    if (worker->Resume())
        return true;
    delete worker;
    return false;
}
