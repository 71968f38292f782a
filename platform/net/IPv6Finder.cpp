/*
 * Collects the IPv6 addresses seen on a link, and checks whether an address is taken, by running
 * the probe helper and gathering what it reports. Both entry points find a usable helper, send it
 * one request and read its messages until it says the run is done, refuses or fails. Finding goes
 * on to merge in the kernel's neighbour table and so still gives a result without the helper,
 * whereas checking has no such fallback and returns the reason.
 */
#include "platform/net/IPv6Finder.h"

#include "platform/net/ProbeHelper.h"

#include <net/if.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// What the helper hears or probes lasts this long; past it, with a margin for its start and its
// answer, it is given up.
constexpr auto HelperMargin = 500ms;
constexpr auto RoundWait = IPv6FindTimings::Listen + HelperMargin;
// The probes go out one interval apart, so the wait covers all the intervals and then the margin.
constexpr auto CheckWait = IPv6CheckTimings::Interval * IPv6CheckTimings::Probes + HelperMargin;

// The sightings of one helper run, until its end.
TResult<std::vector<TIPv6Sighting>> HelperRun(const std::string& path,
                                              const TProbeHelperRequest& request,
                                              std::chrono::milliseconds wait) {
    auto helper = TProbeHelper::Start(path, request);
    if (!helper)
        return helper.Err();
    std::vector<TIPv6Sighting> heard;
    // One deadline covers the whole run: sightings that keep coming do not extend it.
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Clamped at zero, since the deadline may pass while a message is being handled and a
        // negative wait has no meaning here.
        const auto left = std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            end - std::chrono::steady_clock::now()));
        auto message = (*helper)->ReceiveWithin(left);
        if (!message)
            return message.Err();
        if (std::holds_alternative<TProbeHelperRunDone>(**message))
            return heard;
        // A refusal or a failed receive drops the sightings gathered so far; the caller gets the
        // error alone.
        if (const auto* refused = std::get_if<TProbeHelperRefused>(&**message))
            return Error(refused->Reason, refused->Code);
        if (const auto* sightings = std::get_if<TProbeHelperSightings>(&**message))
            heard.insert(heard.end(), sightings->Sightings.begin(), sightings->Sightings.end());
    }
}

} // namespace

TIPv6Finding FindLinkIPv6(const std::string& interface) {
    TIPv6Finding finding;
    const auto own = OwnIPv6Addresses(interface);
    const unsigned ifindex = if_nametoindex(interface.c_str());
    if (!own || own->empty() || ifindex == 0)
        return finding;
    if (const auto helper = UsableProbeHelper(); !helper) {
        // A missing helper or a failed round is noted and not fatal: Active stays false and the
        // table below is still read.
        finding.Note = "IPv6 from the neighbour table alone: " + helper.Reason();
    } else if (auto heard =
                   HelperRun(*helper, {.Mode = TProbeHelperMode::FindIPv6, .Interface = interface},
                             RoundWait);
               !heard) {
        finding.Note = "IPv6 from the neighbour table alone: " + heard.Reason();
    } else {
        finding.Active = true;
        finding.Sightings = std::move(*heard);
    }
    // Read after the round on purpose: the answers it drew may have added entries that were not
    // there before.
    const auto table = ReadNeighbour6Table(ifindex);
    if (!table) {
        // Joined to an earlier note with "; ", so that neither reason is lost. Sightings from the
        // round are still returned.
        finding.Note +=
            (finding.Note.empty() ? "" : "; ") + ("IPv6 neighbour table: " + table.Reason());
        return finding;
    }
    for (const TNeighbour6Entry& entry : *table) {
        const TIPv6Sighting sighting{*entry.Mac, entry.Address};
        // Compares the whole sighting, so an entry the round already reported is not listed twice.
        if (std::find(finding.Sightings.begin(), finding.Sightings.end(), sighting) ==
            finding.Sightings.end())
            finding.Sightings.push_back(sighting);
    }
    return finding;
}

TResult<std::vector<TMacAddress>> CheckIPv6Address(const std::string& interface,
                                                   const TIPv6Address& address) {
    const auto helper = UsableProbeHelper();
    if (!helper)
        return Error("an IPv6 address is checked through the probe helper: " + helper.Reason());
    TProbeHelperRequest request;
    request.Mode = TProbeHelperMode::CheckIPv6;
    request.Interface = interface;
    request.Address6 = address;
    const auto answered = HelperRun(*helper, request, CheckWait);
    if (!answered)
        return answered.Err();
    // One MAC is added per sighting, without removing repeats. An empty list here means the run
    // finished and nothing answered.
    std::vector<TMacAddress> macs;
    for (const TIPv6Sighting& sighting : *answered)
        macs.push_back(sighting.Mac);
    return macs;
}
