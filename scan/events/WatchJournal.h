#pragma once

#include "platform/base/Result.h"
#include "scan/WatchTracker.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The journal's fields of one event: MESSAGE (the system-log message), MESSAGE_ID (fixed per
// kind, so that a catalogue or an alert can match it), PRIORITY (as the system log grades it),
// SYSLOG_IDENTIFIER and the LUMVEX_ fields; network as the metrics label it ("10.77.0.0/24").
std::vector<std::pair<std::string, std::string>> WatchJournalFields(const TWatchEvent& event,
                                                                    const std::string& network);

// The 128-bit id of the kind's messages, as 32 lower-case hex digits.
std::string_view WatchMessageId(TWatchEventKind kind);

// Sends the fields to the journal (its native socket); the reason when it did not take them.
TResult<void> SendToJournal(const std::vector<std::pair<std::string, std::string>>& fields);

// Whether this process runs under systemd with its output in the journal.
bool UnderJournal();
