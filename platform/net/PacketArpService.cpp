#include "platform/net/PacketArpService.h"

#include "platform/net/ArpConflict.h"
#include "platform/net/ArpFrame.h"
#include "platform/net/ArpTimings.h"
#include "platform/net/NetRawCapability.h"
#include "platform/net/PacketProbeEngine.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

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
    // Closed outside the lock: closing a packet socket waits for a network grace period.
    std::shared_ptr<TArpReplyListener> last = std::move(entry->second);
    FListeners.erase(entry);
    guard.unlock();
}

TProbeResult TPacketArpService::ProbeOnLink(const TNetInterface& link, std::uint32_t address,
                                            const TWorkerStop& stop) {
    TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
    auto listener = ListenerFor(link.Index, failed.Error);
    if (!listener)
        return failed;
    TProbeResult result = ProbeWith(*listener, link, address, stop.Token);
    Release(link.Index, std::move(listener));
    return result;
}

TProbeResult TPacketArpService::ProbeWith(TArpReplyListener& listener, const TNetInterface& link,
                                          std::uint32_t address, const std::stop_token& stop) {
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
        if (!reply.WaitUntil(start + sendTime, failed.Error, stop))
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
    const bool listening =
        reply.WaitUntil(start + ArpTimings::FastReplyDeadline, failed.Error, stop);
    if (auto result = settled(listening))
        return *result;
    return TProbeResult{TProbeOutcome::NotAnswered, std::nullopt};
}

TResult<std::shared_ptr<void>> TPacketArpService::StartOnLink(const TNetInterface& link,
                                                              std::vector<std::uint32_t> targets,
                                                              const TProbeRunOptions& options,
                                                              TProbeSink sink,
                                                              std::function<void()> partDone) {
    auto engine = TPacketProbeEngine::Start(link, std::move(targets), options, std::move(sink),
                                            std::move(partDone), FOpenLink, FClock);
    if (!engine)
        return engine.Err();
    return std::shared_ptr<void>(std::move(*engine));
}
