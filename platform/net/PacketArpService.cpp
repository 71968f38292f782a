#include "platform/net/PacketArpService.h"

#include "platform/net/ArpFrame.h"
#include "platform/net/ArpTimings.h"
#include "platform/net/NetRawCapability.h"

#include <linux/if_ether.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

bool TPacketArpService::Available(std::string& errorText) {
    return NetRawCapability::Permitted(errorText);
}

TArpReplyListener* TPacketArpService::ListenerFor(unsigned ifindex) {
    std::lock_guard guard(FLock);
    auto& listener = FListeners[ifindex];
    if (!listener) {
        std::string error;
        listener = TArpReplyListener::Open(ifindex, error); // retried by the next probe
    }
    return listener.get();
}

TProbeResult TPacketArpService::ProbeOnLink(const TNetInterface& link, std::uint32_t address) {
    const TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
    TArpReplyListener* listener = ListenerFor(link.Index);
    if (!listener)
        return failed;

    const TArpFrameBytes request = BuildArpRequest(*link.Mac, link.Address, address);
    // Waiting before the first request goes out, so no reply can slip past.
    TArpReplyListener::TExpectation reply(*listener, address);
    const auto start = std::chrono::steady_clock::now();
    bool anySent = false;
    for (const auto sendTime : ArpTimings::FastSendTimes) {
        if (auto mac = reply.WaitUntil(start + sendTime))
            return {TProbeOutcome::Answered, mac};
        // A failed send (a full queue under a burst) is just one lost try.
        anySent |= listener->SendBroadcast(request.data(), request.size());
    }
    if (auto mac = reply.WaitUntil(start + ArpTimings::FastReplyDeadline))
        return {TProbeOutcome::Answered, mac};
    return anySent ? TProbeResult{TProbeOutcome::NotAnswered, std::nullopt} : failed;
}
