#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

// Stop request and end state of a thread, shared with whoever keeps a reference; stays valid
// after a free-on-terminate thread has deleted itself.
class TThreadRef {
public:
    TThreadRef() = default;

    void Terminate();      // asks the thread to stop; a no-op once it has ended
    bool Finished() const; // true once Execute has returned (or the thread never ran)
    explicit operator bool() const { return FState != nullptr; }

private:
    friend class TThread;
    struct TState {
        std::atomic<bool> Terminated{false};
        std::atomic<bool> Finished{false};
    };
    explicit TThreadRef(std::shared_ptr<TState> state) : FState(std::move(state)) {}
    std::shared_ptr<TState> FState;
};

// A worker created suspended. With FreeOnTerminate it deletes itself when Execute returns and
// is never joined; otherwise the owner calls WaitFor before deleting it.
class TThread {
public:
    TThread();
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts Execute on a new thread. False when no thread could be made; the object then
    // stays with the caller, whatever FreeOnTerminate says.
    bool Resume();
    void Terminate() { FState->Terminated = true; }
    void WaitFor();
    TThreadRef Ref() const { return TThreadRef(FState); }

    bool FreeOnTerminate = false;
    // Bytes of stack for the thread; 0 for the system's default (8 MiB with glibc). Set before
    // Resume. Hundreds of workers with small stacks keep a scan's address space small.
    std::size_t StackSize = 0;

    // glibc gives threads malloc arenas of their own, each reserving 64 MiB of address space,
    // up to eight per processor: hundreds of workers would reserve gigabytes. A couple of
    // shared arenas serve workers that mostly wait. Called at start, before any thread.
    static void ShareMallocArenas();

    // Test seam: when set and it answers true, Resume fails as if the system had no threads left.
    static void SetStartFailureHook(std::function<bool()> hook);

protected:
    virtual void Execute() = 0;
    bool Terminated() const { return FState->Terminated; }

private:
    void Run(bool freeOnTerminate);
    struct TStart;
    static void* Start(void* start);

    std::shared_ptr<TThreadRef::TState> FState = std::make_shared<TThreadRef::TState>();
    struct TJoin;
    std::unique_ptr<TJoin> FJoin;
    bool FStarted = false;
};

// Starts a worker that frees itself when it ends; false, with the worker deleted, when no
// thread could be made.
bool StartFreeOnTerminate(TThread* worker);
