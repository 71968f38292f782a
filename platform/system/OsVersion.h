#pragma once

#include <cstdint>
#include <optional>

// The platform families a version query can report.
constexpr std::uint32_t VER_PLATFORM_WIN32s = 0;
constexpr std::uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;

struct TOSVersionInfo {
    std::uint32_t dwOSVersionInfoSize = sizeof(TOSVersionInfo);
    std::uint32_t dwMajorVersion = 0;
    std::uint32_t dwMinorVersion = 0;
    std::uint32_t dwBuildNumber = 0;
    std::uint32_t dwPlatformId = 0;
};

// Fills the record with the running kernel's version. This platform has the process, thread and
// security model the program needs, so it reports itself as the NT family.
bool GetVersionEx(TOSVersionInfo& info);

// Test seam: the family to report instead of the real one; std::nullopt restores it.
void SetPlatformIdForTest(std::optional<std::uint32_t> platformId);

// True when the platform is of the NT family, the only one the program runs on.
bool IsWindowsNT();
