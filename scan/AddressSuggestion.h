#pragma once

// Which addresses of a run may be given to a device by hand, best first: free on the wire, and
// no DHCP server's (in no pool, leased to nobody, reserved for nobody); of those, one never seen
// in use before one seen long ago, before one seen lately.
#include "scan/ScanSession.h"
#include "scan/dhcp/DhcpState.h"
#include "scan/history/ScanHistory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct TSuggestCandidate {
    std::uint32_t Address = 0; // host byte order
    bool FreeOnWire = false;   // probed in this run, and nothing answered
    TDhcpState Dhcp = TDhcpState::None;
    std::optional<THistoryTime> LastSeen; // the last run before this one that found it in use
};

struct TSuggestion {
    std::uint32_t Address = 0;
    std::optional<THistoryTime> LastSeen;
};

// At most count of the candidates that qualify, best first; equals in ascending address order.
std::vector<TSuggestion> RankSuggestions(std::span<const TSuggestCandidate> candidates,
                                         std::size_t count);

// Every address of the session's run, with what dhcp says of it (host byte order).
std::vector<TSuggestCandidate>
SuggestCandidates(const TScanSession& session,
                  const std::function<TDhcpState(std::uint32_t address)>& dhcp);

// Why the address is suggested: "free, never seen in use" or "free, last seen in use TIME",
// then that no DHCP source holds it, or, when none was read, that none could say.
std::string SuggestionReason(const TSuggestion& suggestion, bool dhcpKnown);
