#pragma once

#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <span>

// The time a probe keeps its schedule by, so that a test can step it instead of waiting.
class IProbeClock {
public:
    using TTime = std::chrono::steady_clock::time_point;

    virtual ~IProbeClock() = default;
    virtual TTime Now() = 0;
    // Blocks on wake, lock held on entry and on return, until the time has come or wake is
    // notified; may return early, so the caller checks both again.
    virtual void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                           TTime until) = 0;
    // Waits as poll does until one of fds is ready or the time has come (never, for
    // TTime::max()): the number of ready descriptors, 0 at the time, -1 with errno. May return
    // early, so the caller checks the time again.
    virtual int Poll(std::span<pollfd> fds, TTime until) = 0;
};

// The steady clock of the machine.
IProbeClock& SteadyProbeClock();
