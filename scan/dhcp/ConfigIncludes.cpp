/*
 * Stops include loops by remembering each path asked for, and bounds how deep a chain of includes
 * can go.
 */
#include "scan/dhcp/ConfigIncludes.h"

#include <filesystem>

TResult<std::optional<std::string>> TConfigIncludes::Read(const std::string& path, int depth) {
    if (depth > MostIncludeDepth)
        return Error(path + ": included more than " + std::to_string(MostIncludeDepth) +
                     " files deep");
    // Marked before reading, so a file that includes itself finds its own mark. Paths are compared
    // as spelled once normalised: "a/./b" counts as "a/b".
    if (!FRead.insert(std::filesystem::path(path).lexically_normal().string()).second)
        return std::optional<std::string>{};
    auto text = FFiles.Read(path);
    if (!text)
        return text.Err();
    return std::optional<std::string>{std::move(*text)};
}

TResult<std::vector<std::string>> TConfigIncludes::List(const std::string& folder) const {
    return FFiles.List(folder);
}
