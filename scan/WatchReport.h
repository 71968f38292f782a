#pragma once

#include "scan/WatchTracker.h"

#include <optional>
#include <string>
#include <string_view>

// How lumvex-scan --watch prints an event: one line each. Tsv: TIME EVENT ADDRESS MAC PREVIOUS
// VENDOR HISTORY (known or unknown), tab-separated, empty fields where nothing applies; Json:
// one object per line (JSON Lines), with "device" for a device of the watch list.
enum class TWatchFormat { Tsv, Json };

std::optional<TWatchFormat> ParseWatchFormat(std::string_view name);

// The line with its newline. network: the event's network when the watch has several
// ("10.77.0.0/24@eth1"), a last field of its own (tsv) or a key "network" (json); empty, the
// line of a watch of one network.
std::string FormatWatchEvent(const TWatchEvent& event, TWatchFormat format,
                             const std::string& network = {});

// Every system-log message of the watch begins with this, so that log alerting can match it.
inline constexpr const char* WatchLogTag = "LUMVEX_WATCH";

// What an event is worth to log alerting: a syslog priority (LOG_WARNING, LOG_NOTICE, LOG_INFO).
int WatchLogPriority(TWatchEventKind kind);

// The event's address as its lines write it: the IPv6 one heard, else the dotted IPv4 one.
std::string WatchEventAddress(const TWatchEvent& event);

// "LUMVEX_WATCH event=changed address=10.77.0.7 mac=... previous=... known=no vendor=...",
// with network=... after the address when the watch has several.
std::string WatchLogMessage(const TWatchEvent& event, const std::string& network = {});

// "440 events of 19873 MACs heard for the first time in 5 s summarised (forged ARP?)".
std::string WatchSummaryText(const TWatchSummary& summary);
