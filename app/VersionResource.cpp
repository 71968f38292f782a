/*
 * Packs the build's version numbers into two 32-bit values, unless a hook is set to supply them.
 */
#include "app/VersionResource.h"

namespace {
std::function<std::optional<TFixedFileInfo>()> Hook;
}

std::optional<TFixedFileInfo> ReadVersionResource() {
    if (Hook)
        return Hook();
#if defined(LUMVEX_VERSION_MAJOR) && defined(LUMVEX_VERSION_MINOR) &&                              \
    defined(LUMVEX_VERSION_RELEASE)
    // "+ 0" keeps a part the build left empty at 0.
    constexpr std::uint32_t major = LUMVEX_VERSION_MAJOR + 0, minor = LUMVEX_VERSION_MINOR + 0;
    constexpr std::uint32_t release = LUMVEX_VERSION_RELEASE + 0;
#if defined(LUMVEX_VERSION_BUILD)
    constexpr std::uint32_t build = LUMVEX_VERSION_BUILD + 0;
#else
    constexpr std::uint32_t build = 0;
#endif
    // Version 1.0 release 3 build 7 becomes 0x00010000 and 0x00030007. The masks keep a part above
    // 65535 from spilling into its neighbour.
    return TFixedFileInfo{(major & 0xFFFF) << 16 | (minor & 0xFFFF),
                          (release & 0xFFFF) << 16 | (build & 0xFFFF)};
#else
    return std::nullopt;
#endif
}

void SetVersionResourceHook(std::function<std::optional<TFixedFileInfo>()> hook) {
    // An empty function removes the hook and brings back the build's version.
    Hook = std::move(hook);
}
