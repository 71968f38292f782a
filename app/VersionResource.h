#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// The fixed part of the executable's version resource: major.minor in the high and low word of
// the first number, release.build in those of the second.
struct TFixedFileInfo {
    std::uint32_t dwFileVersionMS = 0;
    std::uint32_t dwFileVersionLS = 0;
};

// The version the build gave the executable; none when it gave none.
std::optional<TFixedFileInfo> ReadVersionResource();

// Test seam: while set, the resource comes from the hook.
void SetVersionResourceHook(std::function<std::optional<TFixedFileInfo>()> hook);
