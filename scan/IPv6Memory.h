#pragma once

#include "scan/ScanReport.h"
#include "scan/history/ScanHistory.h"

#include <string>
#include <utility>
#include <vector>

// What the history adds to the IPv6 addresses of a run, and what the run adds to it.

// Marks temporary each address whose MAC the history knew holding an older address of the same
// /64 prefix that this run did not hear: the older one was replaced, as a temporary address is
// after its lifetime. A stable address of the prefix was there before the replaced one and
// stays unmarked. now is the run's time, the first sighting of an address the history lacks.
void MarkReplacedIPv6(TReport& report, const std::vector<TSeenIPv6>& before, THistoryTime now);

// Every MAC and IPv6 address of the report's rows, as the history records them.
std::vector<std::pair<TMacAddress, std::string>> ReportedIPv6(const TReport& report);
