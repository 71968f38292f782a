/*
 * Finds out by ARP whether an address on a directly connected subnet is in use. CheckAddress
 * chooses who asks, this process or a helper program, and both ways run through CheckAddressOn,
 * which settles what the interface table can tell before anything is sent and reads the link's
 * state around the asking. Doubts about the sending or the link make the result a failure with a
 * reason, so that silence is not mistaken for an unused address.
 */
#include "platform/net/AddressCheck.h"

#include "platform/net/ArpConflict.h"
#include "platform/net/ArpReplyListener.h"
#include "platform/net/PacketArpService.h"
#include "platform/net/ProbeHelper.h"

// The link must have a MAC, which is read without a test. Returns after the first wait that has
// brought an answer, or NotAnswered after ProbeCount silent ones.
TProbeResult CheckAddressOnLink(const TNetInterface& link, std::uint32_t address,
                                const TPacketArpService::TLinkOpener& openLink, IProbeClock& clock,
                                const std::stop_token& stop) {
    TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
    auto packetLink = openLink(link.Index);
    if (!packetLink) {
        failed.Error = packetLink.Reason();
        return failed;
    }
    // Any packet the address sends is an answer: a device that only announces itself does so
    // in requests (gratuitous ARP), and it is in use all the same.
    const auto listener =
        TArpReplyListener::Start(std::move(*packetLink), clock, failed.Error, TArpPackets::All);
    if (!listener)
        return failed;
    // Asked both ways: the conflict probe (sender 0.0.0.0) teaches no neighbour a mapping, and
    // the ordinary request reaches devices that answer only senders they can see.
    const TArpFrameBytes probe = BuildArpProbe(*link.Mac, address);
    const TArpFrameBytes request = BuildArpRequest(*link.Mac, link.Address, address);
    // Set up before the first frame goes out, so that a quick answer is already expected.
    TArpReplyListener::TExpectation reply(*listener, address);
    const auto start = listener->Clock().Now();
    bool anySent = false;
    for (int i = 1; i <= AddressCheckTimings::ProbeCount; ++i) {
        // Unlike ||, the |= calls SendBroadcast even when anySent is already true, so both frames
        // go out in each round.
        anySent |= listener->SendBroadcast(probe);
        anySent |= listener->SendBroadcast(request);
        // Deadlines count from the start, so delays do not add up: round 3 ends 3 intervals after
        // it. A wait that returns false fails the check and is not taken for silence.
        if (!reply.WaitUntil(start + i * AddressCheckTimings::ProbeInterval, failed.Error, stop))
            return failed;
        if (const auto macs = reply.Macs(); !macs.empty()) {
            TProbeResult answered{TProbeOutcome::Answered, macs.front()};
            answered.OtherMacs = ConflictingMacs(macs);
            return answered;
        }
    }
    // Silence proves nothing if no frame was sent; a single one sent in any round is enough.
    if (!anySent) {
        failed.Error = "no probe could be sent";
        return failed;
    }
    return {TProbeOutcome::NotAnswered, std::nullopt};
}

namespace {

// The asking of CheckAddressOnLink done by the helper at helperPath.
TProbeResult CheckThroughProbeHelper(const std::string& helperPath, const TNetInterface& link,
                                     std::uint32_t address) {
    TProbeHelperRequest request;
    request.Mode = TProbeHelperMode::Check;
    request.Interface = link.Name;
    request.Address = address;
    auto helper = TProbeHelper::Start(helperPath, request);
    if (!helper)
        return {TProbeOutcome::Failed, std::nullopt, helper.Reason()};
    // Its probes' time and as much again for starting and answering.
    const auto bound = 2 * AddressCheckTimings::ProbeCount * AddressCheckTimings::ProbeInterval;
    // Other messages, and results for other addresses, are passed over, and each wait gets the
    // full bound anew.
    for (;;) {
        auto got = (*helper)->ReceiveWithin(bound);
        if (!got)
            return {TProbeOutcome::Failed, std::nullopt, got.Reason()};
        if (const auto* results = std::get_if<TProbeHelperResults>(&**got))
            for (const auto& [answered, result] : results->Results)
                if (answered == address)
                    return result;
        // A run that ends without a result for the address is a failure, not silence.
        if (std::holds_alternative<TProbeHelperRunDone>(**got))
            return {TProbeOutcome::Failed, std::nullopt, "the probe helper gave no answer"};
    }
}

} // namespace

TArpFrameBytes BuildArpProbe(const TMacAddress& senderMac, std::uint32_t targetIp) {
    return BuildArpRequest(senderMac, 0, targetIp);
}

// The lambda can hold the opener and the clock by reference, as the check is over before this call
// returns.
TProbeResult CheckAddressOn(const TNetInterfaces& interfaces, std::uint32_t address,
                            const TPacketArpService::TLinkOpener& openLink, IProbeClock& clock,
                            const TLinkStateReader& readLink) {
    return CheckAddressOn(
        interfaces, address,
        [&](const TNetInterface& link, std::uint32_t asked) {
            return CheckAddressOnLink(link, asked, openLink, clock);
        },
        readLink);
}

TProbeResult CheckAddressOn(const TNetInterfaces& interfaces, std::uint32_t address,
                            const TLinkCheck& checkOnLink, const TLinkStateReader& readLink) {
    // This machine's own address is in use, though the wire never answers for it.
    if (const TNetInterface* owner = interfaces.OwnerOf(address))
        return {TProbeOutcome::Answered, owner->Mac};
    // Looked for before the on-link interface, so that the reason can name the interface that is
    // down.
    if (const TNetInterface* down = interfaces.DownInterfaceFor(address))
        return {TProbeOutcome::Failed, std::nullopt, down->Name + " is down (nothing was sent)"};
    const TNetInterface* link = interfaces.OnLinkInterfaceFor(address);
    if (!link)
        return {TProbeOutcome::Failed, std::nullopt,
                "the address lies on no directly connected subnet (nothing was sent)"};
    if (!readLink)
        return checkOnLink(*link, address);
    // A link without a carrier drops the probes unsent, and its silence would read as free.
    const auto start = readLink(link->Index);
    if (!start)
        return {TProbeOutcome::Failed, std::nullopt, start.Reason()};
    if (auto down = LinkDownReason(*start))
        return {TProbeOutcome::Failed, std::nullopt, *down + " (nothing was sent)"};
    TProbeResult result = checkOnLink(*link, address);
    // Only silence needs the second reading of the link; an answer or a failure stands whatever
    // the carrier did meanwhile.
    if (result.Outcome != TProbeOutcome::NotAnswered)
        return result;
    const auto end = readLink(link->Index);
    if (!end)
        return {TProbeOutcome::Failed, std::nullopt, end.Reason()};
    if (auto lost = LinkLostReason(*start, *end))
        return {TProbeOutcome::Failed, std::nullopt, std::move(*lost)};
    return result;
}

// Looks for the helper only if this process cannot ask by itself; when neither can, the error
// gives both reasons. The link's state is read in this process either way, also when the helper
// does the asking.
TProbeResult CheckAddress(std::uint32_t address) {
    TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
    std::string notHere;
    const bool inProcess = TPacketArpService::Available(notHere);
    auto helper = inProcess ? TResult<std::string>(std::string()) : UsableProbeHelper();
    if (!helper) {
        failed.Error =
            "the check needs the fast method (CAP_NET_RAW): " + notHere + "; " + helper.Reason();
        return failed;
    }
    auto interfaces = TNetInterfaces::Snapshot();
    if (!interfaces) {
        failed.Error = interfaces.Reason();
        return failed;
    }
    if (inProcess)
        return CheckAddressOn(*interfaces, address, OpenAllArpLink, SteadyProbeClock(),
                              ReadLinkState);
    return CheckAddressOn(
        *interfaces, address,
        [&](const TNetInterface& link, std::uint32_t asked) {
            return CheckThroughProbeHelper(*helper, link, asked);
        },
        ReadLinkState);
}
