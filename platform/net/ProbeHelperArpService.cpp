#include "platform/net/ProbeHelperArpService.h"

#include "platform/base/FileDescriptor.h"
#include "platform/net/ProbeHelper.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <thread>

namespace {

// What a run's reader thread shares with the run's handle, which may go first.
class THelperRunState {
public:
    THelperRunState(std::unique_ptr<TProbeHelper> helper, std::vector<std::uint32_t> targets,
                    TProbeSink sink, std::function<void()> done)
        : FHelper(std::move(helper)), FTargets(std::move(targets)),
          FSettled(FTargets.size(), false), FSink(std::move(sink)), FDone(std::move(done)) {
        std::sort(FTargets.begin(), FTargets.end());
    }

    bool CanStop() const { return FStop.Valid(); }
    void RequestStop() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(FStop.Get(), &one, sizeof one);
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
    TFileDescriptor FStop{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

// A run's handle: dropping it stops the reader and ends the helper.
class THelperRun {
public:
    explicit THelperRun(std::shared_ptr<THelperRunState> state)
        : FState(std::move(state)), FThread([state = FState] { state->Read(); }) {}
    ~THelperRun() {
        FState->RequestStop();
        if (FThread.get_id() == std::this_thread::get_id())
            FThread.detach(); // dropped from its own sink or done: the reader sees the stop
        else
            FThread.join();
    }
    THelperRun(const THelperRun&) = delete;
    THelperRun& operator=(const THelperRun&) = delete;

private:
    std::shared_ptr<THelperRunState> FState;
    std::thread FThread;
};

TResult<std::shared_ptr<void>> StartHelperRun(const std::string& helperPath,
                                              const TNetInterface& link,
                                              std::vector<std::uint32_t> targets, int rate,
                                              TProbeSink sink, std::function<void()> done) {
    auto helper = TProbeHelper::Start(helperPath, ScanRequestFor(link.Name, targets, rate));
    if (!helper)
        return helper.Err();
    auto state = std::make_shared<THelperRunState>(std::move(*helper), std::move(targets),
                                                   std::move(sink), std::move(done));
    if (!state->CanStop())
        return SystemError("eventfd", errno);
    try {
        return std::shared_ptr<void>(std::make_shared<THelperRun>(std::move(state)));
    } catch (const std::system_error& error) {
        return Error(std::string("no thread for the probe helper's results: ") + error.what());
    }
}

} // namespace

TResult<std::shared_ptr<void>>
TProbeHelperArpService::StartOnLink(const TNetInterface& link, std::vector<std::uint32_t> targets,
                                    const TProbeRunOptions& options, TProbeSink sink,
                                    std::function<void()> partDone) {
    return StartHelperRun(FHelperPath, link, std::move(targets), options.Rate, std::move(sink),
                          std::move(partDone));
}

TProbeResult TProbeHelperArpService::ProbeOnLink(const TNetInterface& link, std::uint32_t address) {
    std::promise<TProbeResult> settled;
    auto result = settled.get_future();
    auto run = StartHelperRun(
        FHelperPath, link, {address}, 0,
        [&settled](std::uint32_t, TProbeResult result) { settled.set_value(std::move(result)); },
        [] {});
    if (!run)
        return {TProbeOutcome::Failed, std::nullopt, run.Reason()};
    return result.get();
}
