#include "platform/net/ProbeHelperArpService.h"

#include "platform/base/FileDescriptor.h"
#include "platform/net/ProbeHelper.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// One helper's run as its reader sees it: the reader may run on a worker of the caller's run
// (StartOnLink) or on the caller's own thread (ProbeOnLink), and shares this with the run's
// handle, which may go first.
class THelperRunState {
public:
    THelperRunState(std::vector<std::uint32_t> targets, TProbeSink sink, std::function<void()> done)
        : FTargets(std::move(targets)), FSettled(FTargets.size(), false), FSink(std::move(sink)),
          FDone(std::move(done)) {
        std::sort(FTargets.begin(), FTargets.end());
    }

    bool CanStop() const { return FStop.Valid(); }
    // Starts the helper, a wait that a stop ends too.
    TResult<void> StartHelper(const std::string& path, const TProbeHelperRequest& request) {
        auto helper = TProbeHelper::Start(path, request, FStop.Get());
        if (!helper)
            return helper.Err();
        FHelper = std::move(*helper);
        return {};
    }

    void RequestStop() {
        FStopped = true;
        SignalEventFd(FStop.Get());
    }
    // Once this returns, neither sink nor done is called any more; from a callback, that one
    // returns first.
    void Stop() {
        RequestStop();
        std::lock_guard wait(FCalling);
    }

    // Until the helper's run is done, the helper has gone, or a stop is asked for; after a
    // stop neither sink nor done is called.
    void Read() {
        for (;;) {
            pollfd entries[] = {{FStop.Get(), POLLIN, 0}, {FHelper->Fd(), POLLIN, 0}};
            if (poll(entries, 2, -1) < 0)
                continue; // EINTR
            if (entries[0].revents)
                return;
            if (!TakeWaiting())
                break;
        }
        std::lock_guard calling(FCalling);
        if (!FStopped)
            FDone();
    }

private:
    // False once the run is over, every target settled.
    bool TakeWaiting() {
        for (;;) {
            auto got = FHelper->Receive();
            if (!got) {
                FailUnsettled("the probe helper ended before this address was settled: " +
                              got.Reason());
                return false;
            }
            if (!*got)
                return true;
            if (const auto* results = std::get_if<TProbeHelperResults>(&**got)) {
                for (const auto& [address, result] : results->Results)
                    Settle(address, result);
            } else if (std::holds_alternative<TProbeHelperRunDone>(**got)) {
                FailUnsettled("the probe helper did not report this address");
                return false;
            }
        }
    }

    void Settle(std::uint32_t address, const TProbeResult& result) {
        const auto at = std::lower_bound(FTargets.begin(), FTargets.end(), address);
        if (at == FTargets.end() || *at != address)
            return; // not asked here
        const auto index = static_cast<std::size_t>(at - FTargets.begin());
        if (FSettled[index])
            return;
        FSettled[index] = true;
        std::lock_guard calling(FCalling);
        if (!FStopped)
            FSink(address, result);
    }

    void FailUnsettled(const std::string& reason) {
        for (std::size_t i = 0; i < FTargets.size(); ++i)
            if (!FSettled[i])
                Settle(FTargets[i], TProbeResult{TProbeOutcome::Failed, std::nullopt, reason});
    }

    std::unique_ptr<TProbeHelper> FHelper;
    std::vector<std::uint32_t> FTargets; // sorted
    std::vector<bool> FSettled;
    TProbeSink FSink;
    std::function<void()> FDone;
    TFileDescriptor FStop{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)}; // ends the reader
    std::atomic<bool> FStopped{false};
    std::recursive_mutex FCalling; // held while sink or done runs
};

// A run's handle: dropping it stops the reader without waiting for it (it may be dropped from
// the reader's own sink or done); the run that owns the reader waits, and the helper ends
// with the reader's last reference.
class THelperRun {
public:
    explicit THelperRun(std::shared_ptr<THelperRunState> state) : FState(std::move(state)) {}
    ~THelperRun() { FState->Stop(); }
    THelperRun(const THelperRun&) = delete;
    THelperRun& operator=(const THelperRun&) = delete;

private:
    std::shared_ptr<THelperRunState> FState;
};

// A run's state, before its helper starts.
TResult<std::shared_ptr<THelperRunState>> NewRunState(std::vector<std::uint32_t> targets,
                                                      TProbeSink sink, std::function<void()> done) {
    auto state =
        std::make_shared<THelperRunState>(std::move(targets), std::move(sink), std::move(done));
    if (!state->CanStop())
        return SystemError("eventfd", errno);
    return state;
}

} // namespace

TResult<std::shared_ptr<void>>
TProbeHelperArpService::StartOnLink(const TNetInterface& link, std::vector<std::uint32_t> targets,
                                    const TProbeRunOptions& options, TProbeSink sink,
                                    std::function<void()> partDone) {
    if (!options.StartWorker)
        return Error("probe helper reader: no run to own it");
    TProbeHelperRequest request = ScanRequestFor(link.Name, targets, options.Rate);
    request.Likely = options.Likely;
    auto state = NewRunState(std::move(targets), std::move(sink), std::move(partDone));
    if (!state)
        return state.Err();
    if (auto helper = (*state)->StartHelper(FHelperPath, request); !helper)
        return helper.Err();
    auto started = options.StartWorker([state = *state](const TWorkerStop& stop) {
        std::stop_callback wake(stop.Token, [&state] { state->RequestStop(); });
        state->Read();
    });
    if (!started)
        return Error("probe helper reader: " + started.Reason());
    return std::shared_ptr<void>(std::make_shared<THelperRun>(std::move(*state)));
}

TProbeResult TProbeHelperArpService::ProbeOnLink(const TNetInterface& link, std::uint32_t address,
                                                 const TWorkerStop& stop) {
    TProbeResult settled{TProbeOutcome::Failed, std::nullopt,
                         "stopped before the probe helper answered"};
    auto state = NewRunState(
        {address}, [&settled](std::uint32_t, TProbeResult result) { settled = std::move(result); },
        [] {});
    if (!state)
        return {TProbeOutcome::Failed, std::nullopt, state.Reason()};
    // Read on this thread, whose run's stop ends the helper's start as well as the wait.
    std::stop_callback wake(stop.Token, [&state] { (*state)->RequestStop(); });
    if (auto helper =
            (*state)->StartHelper(FHelperPath, ScanRequestFor(link.Name, {address}, TProbeRate{}));
        !helper)
        return {TProbeOutcome::Failed, std::nullopt, helper.Reason()};
    (*state)->Read();
    return settled;
}
