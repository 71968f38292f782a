/*
 * Suggests addresses in two steps: a session's hosts become candidates, each joined with its DHCP
 * state and the time it was last seen, and the ranking then filters and orders them. The ranking
 * works on the candidates alone, without the session. The reason text is made per suggestion, and
 * its caller must say whether a DHCP source was read.
 */
#include "scan/AddressSuggestion.h"

#include <algorithm>

std::vector<TSuggestion> RankSuggestions(std::span<const TSuggestCandidate> candidates,
                                         std::size_t count) {
    std::vector<TSuggestion> ranked;
    for (const TSuggestCandidate& candidate : candidates)
        if (candidate.FreeOnWire && candidate.Dhcp == TDhcpState::None)
            ranked.push_back({candidate.Address, candidate.LastSeen});
    // Never seen sorts first: an empty optional is less than any time.
    const auto better = [](const TSuggestion& a, const TSuggestion& b) {
        // The address breaks ties because partial_sort is not stable; without it, hosts never seen
        // could come out in any order.
        return a.LastSeen != b.LastSeen ? a.LastSeen < b.LastSeen : a.Address < b.Address;
    };
    // The sort's middle must not lie past the end when fewer qualify than were asked for.
    const std::size_t kept = std::min(count, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kept),
                      ranked.end(), better);
    ranked.resize(kept);
    return ranked;
}

std::vector<TSuggestCandidate>
SuggestCandidates(const TScanSession& session,
                  const std::function<TDhcpState(std::uint32_t address)>& dhcp) {
    const TScanTarget& target = session.Target();
    std::vector<TSuggestCandidate> candidates;
    candidates.reserve(session.Hosts().size());
    for (std::size_t i = 0; i < session.Hosts().size(); ++i) {
        const THostOutcome& host = session.Hosts()[i];
        const std::uint32_t address = target.HostAt(i);
        const THostNotes* notes = session.NotesOf(i);
        // A host without a known outcome is not free. With no dhcp function each state is None, so
        // DHCP excludes nothing.
        candidates.push_back({.Address = address,
                              .FreeOnWire = host.Known() && !host.InUse(),
                              .Dhcp = dhcp ? dhcp(address) : TDhcpState::None,
                              .LastSeen = notes ? notes->LastSeen : std::nullopt});
    }
    return candidates;
}

std::string SuggestionReason(const TSuggestion& suggestion, bool dhcpKnown) {
    std::string reason = suggestion.LastSeen
                             ? "free, last seen in use " + IsoTime(*suggestion.LastSeen)
                             : std::string("free, never seen in use");
    return reason +
           (dhcpKnown ? ", in no DHCP pool, lease or reservation" : ", no DHCP source was read");
}
