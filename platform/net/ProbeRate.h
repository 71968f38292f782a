#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// How fast a run may send ARP requests: at most Requests in any window of Window. Managed
// switches count ARP per port over windows longer than a second, so the window is the user's.
struct TProbeRate {
    int Requests = 0; // 0: as fast as designed
    std::chrono::seconds Window{1};

    bool Paced() const { return Requests > 0; }
    bool operator==(const TProbeRate&) const = default;
};

namespace ProbeRateLimits {
inline constexpr int MaxRequests = 1000000;
inline constexpr int MaxWindowSeconds = 3600;
} // namespace ProbeRateLimits

// "N" or "N/Ws" ("N/W" too): N from 0 to MaxRequests, W seconds from 1 to MaxWindowSeconds,
// each in plain decimal digits without a leading zero.
std::optional<TProbeRate> ParseProbeRate(std::string_view text);

// The spelling ParseProbeRate reads back: "N" for a window of one second, else "N/Ws".
std::string ProbeRateText(const TProbeRate& rate);
