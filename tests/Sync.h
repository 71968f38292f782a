#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Waits, without an event loop, until the condition holds or the time is up; the condition's
// value, so a test fails instead of hanging. It looks every millisecond rather than spinning,
// so a long wait leaves the processor to the tests running beside it.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Holds every thread that waits on it until opened. A wait gives up after 30 s, so a test
// that forgets to open its gate fails at its time-out check instead of hanging the binary.
class TGate {
public:
    explicit TGate(bool open = true) : FOpen(open) {}

    void Close() {
        std::lock_guard guard(FLock);
        FOpen = false;
    }
    void Open() {
        std::lock_guard guard(FLock);
        FOpen = true;
        FChanged.notify_all();
    }
    bool Wait() {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, std::chrono::seconds(30), [this] { return FOpen; });
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FOpen;
};
