#include "platform/net/ProbeClock.h"

namespace {

class TSteadyProbeClock : public IProbeClock {
public:
    TTime Now() override { return std::chrono::steady_clock::now(); }
    void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                   TTime until) override {
        wake.wait_until(lock, until);
    }
};

} // namespace

IProbeClock& SteadyProbeClock() {
    // Never destroyed: probe workers are not waited for and may still wait at exit.
    static auto* const clock = new TSteadyProbeClock;
    return *clock;
}
