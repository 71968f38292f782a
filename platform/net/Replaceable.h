#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// A process-wide service that a test may replace. Replaced ones are kept alive, since a worker
// may still be inside one; nothing here is ever destroyed, as workers are not waited for.
template <class T> class TReplaceable {
public:
    explicit TReplaceable(T* system) : FSystem(system) {}

    T& Get() const {
        T* current = FCurrent.load(std::memory_order_acquire);
        return current ? *current : *FSystem;
    }
    // nullptr restores the system one.
    void Set(std::unique_ptr<T> replacement) {
        std::lock_guard guard(FLock);
        FCurrent.store(replacement.get(), std::memory_order_release);
        if (replacement)
            FRetired.push_back(std::move(replacement));
    }

private:
    T* FSystem;
    std::atomic<T*> FCurrent{nullptr};
    std::mutex FLock;
    std::vector<std::unique_ptr<T>> FRetired;
};
