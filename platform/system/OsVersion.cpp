/*
 * Answers version queries from uname, with one process-wide override of the platform family that
 * GetVersionEx applies and IsWindowsNT therefore follows.
 */
#include "platform/system/OsVersion.h"

#include <sys/utsname.h>

#include <cstdio>

namespace {
std::optional<std::uint32_t> PlatformIdOverride;
}

bool GetVersionEx(TOSVersionInfo& info) {
    info.dwPlatformId = PlatformIdOverride.value_or(VER_PLATFORM_WIN32_NT);
    utsname name{};
    if (uname(&name) != 0)
        return false;
    unsigned major = 0, minor = 0, build = 0;
    // A release of "5.15.0-generic" gives 5, 15 and 0; a part that does not parse stays 0.
    std::sscanf(name.release, "%u.%u.%u", &major, &minor, &build);
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    info.dwBuildNumber = build;
    return true;
}

void SetPlatformIdForTest(std::optional<std::uint32_t> platformId) {
    PlatformIdOverride = platformId;
}

bool IsWindowsNT() {
    TOSVersionInfo info;
    GetVersionEx(info); // the family is filled in even when the version numbers are not
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}
