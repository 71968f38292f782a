/*
 * Hands DHCP work to a helper process in two ways: a link that turns the packets the helper
 * forwards into ordinary receives, and a single query that gathers offers until the helper reports
 * its run done. Both put a mode and an interface into the start request and go through
 * TProbeHelper::Start. The entry points that take no path ask UsableProbeHelper for one first, and
 * return its reason when there is none.
 */
#include "platform/net/ProbeHelperDhcp.h"

#include "platform/net/ProbeHelper.h"

#include <cerrno>

namespace {

class TProbeHelperDhcpLink : public IDhcpLink {
public:
    explicit TProbeHelperDhcpLink(std::unique_ptr<TProbeHelper> helper)
        : FHelper(std::move(helper)) {}

    int Fd() const override { return FHelper->Fd(); }
    ssize_t Receive(std::span<std::byte> buffer, TDhcpFrameOrigin& origin) override {
        // The template argument picks the DHCP packet kind; other messages are passed over, except
        // a link failure, which ends the read with ENETDOWN.
        return FHelper->ReceivePacket<TProbeHelperDhcpPacket>(buffer, origin);
    }
    // A listener sends nothing, so its helper takes nothing to send.
    bool SendBroadcast(std::span<const std::byte>) override {
        errno = EPERM;
        return false;
    }

private:
    std::unique_ptr<TProbeHelper> FHelper;
};

TProbeHelperRequest DhcpRequest(TProbeHelperMode mode, const std::string& interface) {
    TProbeHelperRequest request;
    request.Mode = mode;
    request.Interface = interface;
    return request;
}

// Said after what cannot be done: "DHCP on the wire is not heard: it needs ...".
TError NoHelper(const TError& why) {
    return Error("it needs the probe helper's capability, CAP_NET_RAW (" + why.Reason + ")");
}

} // namespace

TResult<std::unique_ptr<IDhcpLink>>
OpenProbeHelperDhcpLink(const std::string& helperPath, const std::string& interface, int stop) {
    auto helper =
        TProbeHelper::Start(helperPath, DhcpRequest(TProbeHelperMode::DhcpListen, interface), stop);
    if (!helper)
        return helper.Err();
    return std::unique_ptr<IDhcpLink>(std::make_unique<TProbeHelperDhcpLink>(std::move(*helper)));
}

TResult<TDhcpLinkStart> DhcpWireThroughHelper(const std::string& interface) {
    auto helper = UsableProbeHelper();
    if (!helper)
        return NoHelper(helper.Err());
    // The path is settled once and copied into the closure with the interface. Each call of the
    // closure starts a helper of its own, which is how a listener opens again after its link
    // failed.
    return TDhcpLinkStart([helper = std::move(*helper), interface](int stop) {
        return OpenProbeHelperDhcpLink(helper, interface, stop);
    });
}

TResult<std::vector<TDhcpOffer>> AskDhcpServersThrough(const std::string& helperPath,
                                                       const std::string& interface,
                                                       const TWorkerStop& stop) {
    auto helper = TProbeHelper::Start(
        helperPath, DhcpRequest(TProbeHelperMode::DhcpServers, interface), stop.Wake);
    if (!helper)
        return helper.Err();
    // The helper listens for DhcpOfferWait after its DISCOVER and then says it is done.
    const auto deadline =
        std::chrono::steady_clock::now() + DhcpOfferWait + ProbeHelperTimings::StartWait;
    std::vector<TDhcpOffer> offers;
    for (;;) {
        // The deadline is fixed before the loop, so offers that trickle in do not extend the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Once the deadline has passed, the remainder is zero or negative and is raised to 1 ms:
        // 250 left waits 250, -3 waits 1.
        auto got =
            (*helper)->ReceiveWithin(std::max(left, std::chrono::milliseconds(1)), stop.Wake);
        // A timeout, a stop or a lost helper gives up the offers gathered so far; they are
        // returned only after the run-done message.
        if (!got)
            return got.Err();
        if (const auto* offer = std::get_if<TProbeHelperDhcpOffer>(&**got))
            offers.push_back(offer->Offer);
        else if (std::holds_alternative<TProbeHelperRunDone>(**got))
            return offers;
        else if (const auto* down = std::get_if<TProbeHelperLinkDown>(&**got))
            return Error(down->Reason);
    }
}

TResult<std::vector<TDhcpOffer>> AskDhcpServersOn(const std::string& interface,
                                                  const TWorkerStop& stop) {
    const auto helper = UsableProbeHelper();
    if (!helper)
        return NoHelper(helper.Err());
    return AskDhcpServersThrough(*helper, interface, stop);
}
