#pragma once

#include "scan/HostNotes.h"
#include "scan/history/ScanHistory.h"

#include <map>
#include <string>
#include <vector>

// What the history knows of each device's IPv6 addresses, for the notes of its IPv4 address.

// Whether two addresses are of one /64, the prefix stateless autoconfiguration forms them in.
bool SameAutoconfPrefix(const std::string& a, const std::string& b);

// The addresses the history knows each MAC holding: global first, link-local last, each kind in
// the order first heard. Two addresses of one /64 not heard at the same time are both
// temporary: one replaced the other.
using TRememberedIPv6 = std::map<TMacAddress, std::vector<THostIPv6>>;
TRememberedIPv6 RememberedIPv6(const std::vector<TSeenIPv6>& seen);

// Gives each host in use its MAC's addresses.
void NoteIPv6(THostNotesTable& notes, const TRememberedIPv6& remembered);
