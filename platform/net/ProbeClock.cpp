/*
 * Runs the probe schedule on the machine's steady clock: deadlines are absolute points on it, and
 * a wait becomes either a timed condition variable wait or a ppoll given the time still left.
 */
#include "platform/net/ProbeClock.h"

#include <algorithm>
#include <ctime>

namespace {

class TSteadyProbeClock : public IProbeClock {
public:
    TTime Now() override { return std::chrono::steady_clock::now(); }
    void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                   TTime until) override {
        wake.wait_until(lock, until);
    }
    int Poll(std::span<pollfd> fds, TTime until) override {
        if (until == TTime::max())
            return ppoll(fds.data(), fds.size(), nullptr, nullptr);
        // ppoll, not poll: the engine's waits are microseconds, finer than poll's milliseconds.
        const auto left = std::max(until - Now(), TTime::duration::zero());
        // ppoll wants whole seconds plus the nanoseconds over: 1.5 ms left gives 0 and 1500000, a
        // deadline already past 0 and 0, which only looks and returns.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec timeout{static_cast<time_t>(seconds.count()),
                               static_cast<long>((left - seconds).count())};
        return ppoll(fds.data(), fds.size(), &timeout, nullptr);
    }
};

} // namespace

IProbeClock& SteadyProbeClock() {
    static TSteadyProbeClock clock;
    return clock;
}
