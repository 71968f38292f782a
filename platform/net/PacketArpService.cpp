#include "platform/net/PacketArpService.h"

#include "platform/net/ArpConflict.h"
#include "platform/net/ArpFrame.h"
#include "platform/net/ArpTimings.h"
#include "platform/net/DestroyAside.h"
#include "platform/net/NetRawCapability.h"
#include "platform/net/PacketProbeEngine.h"

#include <cerrno>
#include <atomic>
#include <chrono>
#include <map>
#include <cstring>

bool TPacketArpService::Available(std::string& errorText) {
    return NetRawCapability::Permitted(errorText);
}

std::shared_ptr<TArpReplyListener> TPacketArpService::ListenerFor(unsigned ifindex,
                                                                  std::string& error) {
    std::lock_guard guard(FLock);
    auto& listener = FListeners[ifindex];
    if (!listener) { // retried by the next probe after a failure
        if (auto link = FOpenLink(ifindex))
            listener = TArpReplyListener::Start(std::move(*link), FClock, error);
        else
            error = link.Reason();
    }
    return listener;
}

void TPacketArpService::Release(unsigned ifindex, std::shared_ptr<TArpReplyListener> listener) {
    std::unique_lock guard(FLock);
    listener.reset();
    auto entry = FListeners.find(ifindex);
    if (entry == FListeners.end() || entry->second.use_count() > 1)
        return;
    std::shared_ptr<TArpReplyListener> last = std::move(entry->second);
    FListeners.erase(entry);
    guard.unlock();
    DestroyAside(std::move(last));
}

TProbeResult TPacketArpService::ProbeOnLink(const TNetInterface& link, std::uint32_t address) {
    TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
    auto listener = ListenerFor(link.Index, failed.Error);
    if (!listener)
        return failed;
    TProbeResult result = ProbeWith(*listener, link, address);
    Release(link.Index, std::move(listener));
    return result;
}

TProbeResult TPacketArpService::ProbeWith(TArpReplyListener& listener, const TNetInterface& link,
                                          std::uint32_t address) {
    TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
    const TArpFrameBytes request = BuildArpRequest(*link.Mac, link.Address, address);
    // Waiting before the first request goes out, so no reply can slip past.
    TArpReplyListener::TExpectation reply(listener, address);
    // Every reply of the window is kept, so a second device answering for the address shows;
    // an answer stands even when the listener dies later, and without one a dead listener
    // says nothing about the address.
    const auto settled = [&](bool listening) -> std::optional<TProbeResult> {
        const auto macs = reply.Macs();
        if (!macs.empty()) {
            TProbeResult answered{TProbeOutcome::Answered, macs.front()};
            answered.OtherMacs = ConflictingMacs(macs);
            return answered;
        }
        if (!listening)
            return failed;
        return std::nullopt;
    };
    const auto start = listener.Clock().Now();
    bool anySent = false;
    std::string sendError;
    // Each request goes out even after an answer: a second device that lost one gets another.
    for (const auto sendTime : ArpTimings::FastSendTimes) {
        if (!reply.WaitUntil(start + sendTime, failed.Error))
            return *settled(false);
        // A failed send (a full queue under a burst) is just one lost try.
        if (listener.SendBroadcast(request))
            anySent = true;
        else if (sendError.empty())
            sendError = std::strerror(errno);
    }
    if (!anySent) { // a silence we did not ask for says nothing about the address
        failed.Error = "no ARP request could be sent: " + sendError;
        return failed;
    }
    const bool listening = reply.WaitUntil(start + ArpTimings::FastReplyDeadline, failed.Error);
    if (auto result = settled(listening))
        return *result;
    return TProbeResult{TProbeOutcome::NotAnswered, std::nullopt};
}

namespace {
// Calls done once every part of a run has ended, whichever thread ends last.
struct TRunParts {
    std::atomic<std::size_t> Left;
    std::function<void()> Done;
    void PartDone() {
        if (Left.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Done();
    }
};
} // namespace

std::shared_ptr<void> TPacketArpService::StartRun(std::vector<std::uint32_t> addresses,
                                                  const TProbeRunOptions& options, TProbeSink sink,
                                                  std::function<void()> done) {
    std::map<unsigned, std::pair<const TNetInterface*, std::vector<std::uint32_t>>> links;
    for (const std::uint32_t address : addresses) {
        const TNetInterface* link = nullptr;
        auto answer = AnswerWithoutProbe(address, link);
        // This machine's own address on an ARP link is asked too: another device answering for
        // it is a conflict.
        if (answer && answer->Outcome == TProbeOutcome::Answered)
            link = OwnArpLinkOf(address);
        if (answer && !link)
            sink(address, std::move(*answer));
        else
            links[link->Index].first = link, links[link->Index].second.push_back(address);
    }
    // One part per engine and one for this call, so done never comes before every engine ran.
    auto parts = std::make_shared<TRunParts>();
    parts->Left = links.size() + 1;
    parts->Done = std::move(done);
    auto engines = std::make_shared<std::vector<std::unique_ptr<TPacketProbeEngine>>>();
    for (auto& [index, group] : links) {
        const auto& [link, targets] = group;
        // A link down would drop every request unsent and without an error.
        const auto down = LinkDown(*link);
        auto engine = down ? TResult<std::unique_ptr<TPacketProbeEngine>>(Error(*down))
                           : TPacketProbeEngine::Start(
                                 *link, targets, options, sink, [parts] { parts->PartDone(); },
                                 FOpenLink, FClock);
        if (engine) {
            engines->push_back(std::move(*engine));
            continue;
        }
        // Nothing was sent there: the addresses are unknown, not free.
        for (const std::uint32_t address : targets) {
            TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
            failed.Error = engine.Reason();
            sink(address, std::move(failed));
        }
        parts->PartDone();
    }
    parts->PartDone();
    return std::shared_ptr<void>(std::move(engines));
}
