#pragma once

#include "platform/base/MacAddress.h"
#include "platform/base/Result.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One device of a --watch-list file: known by its MAC wherever it is, or by its address
// whatever MAC answers there; its name (the key's text when the line gives none); how long it
// may stay silent before it is offline.
struct TWatchListEntry {
    std::optional<TMacAddress> Mac;       // either this
    std::optional<std::uint32_t> Address; // or this, host byte order
    std::string Name;
    std::chrono::seconds Grace{300};
    bool operator==(const TWatchListEntry&) const = default;
};

namespace WatchListLimits {
constexpr std::chrono::seconds DefaultGrace{300};
constexpr int MaxGraceSeconds = 7 * 86400;
// The devices are per-device series of the metrics: a list stays a list of chosen devices.
constexpr std::size_t MaxEntries = 1024;
} // namespace WatchListLimits

// Lines "MAC [NAME] [grace=SECONDS]" or "ADDRESS [NAME] [grace=SECONDS]": blanks separate the
// words, the name is the rest of the words, '#' begins a comment, empty lines are skipped. A
// device given twice is refused. The reason names the line.
TResult<std::vector<TWatchListEntry>> ParseWatchList(std::string_view text);
TResult<std::vector<TWatchListEntry>> ReadWatchList(const std::string& path);
