/*
 * Asks one station by a unicast ARP request whether it still answers for an address. The link is
 * opened and a listener started on it before the request goes out; the wait that follows is
 * bounded by the reply window and the stop token.
 */
#include "platform/net/StationProbe.h"

#include "platform/net/ArpFrame.h"
#include "platform/net/ArpReplyListener.h"
#include "platform/net/ArpTimings.h"

#include <cerrno>
#include <cstring>

TProbeResult ProbeStation(const TNetInterface& link, std::uint32_t address,
                          const TMacAddress& station, const TArpLinkOpener& openLink,
                          IProbeClock& clock, const std::stop_token& stop) {
    // Shared by the failing returns; Start and WaitUntil are handed its Error for their reason.
    TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
    if (!link.Mac) {
        failed.Error = link.Name + " has no MAC address to send from";
        return failed;
    }
    auto opened = openLink(link.Index);
    if (!opened) {
        failed.Error = opened.Reason();
        return failed;
    }
    auto listener = TArpReplyListener::Start(std::move(*opened), clock, failed.Error);
    if (!listener)
        return failed;
    // Waiting before the request goes out, so no reply can slip past.
    TArpReplyListener::TExpectation reply(*listener, address);
    const auto start = clock.Now();
    if (!listener->SendTo(BuildArpRequest(*link.Mac, link.Address, address), station)) {
        failed.Error = std::string("the ARP request could not be sent: ") + std::strerror(errno);
        return failed;
    }
    const bool listening =
        reply.WaitUntil(start + ArpTimings::StationReplyWindow, failed.Error, stop);
    // Looked at before listening, so a reply that did arrive counts even when the wait reports a
    // failure.
    if (const auto macs = reply.Macs(); !macs.empty())
        return {TProbeOutcome::Answered, macs.front()};
    return listening ? TProbeResult{TProbeOutcome::NotAnswered, std::nullopt} : failed;
}
