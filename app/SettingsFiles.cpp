/*
 * Works out which Lumvex.ini files a run reads, in what order, and the one it may write. The
 * user's place comes from the environment; the list then combines the places with the executable's
 * folder, leaving out empty ones and without testing whether a file exists.
 */
#include "app/SettingsFiles.h"

#include <cstdlib>
#include <filesystem>

namespace {
const char* const FileName = "Lumvex.ini";

// The folder's own path with symbolic links resolved, so that /bin/ and /usr/bin/ of a merged
// /usr compare the same.
std::filesystem::path Resolved(std::string folder) {
    // A path ending in '/' has an empty last element and would not compare equal to one without
    // it; a lone "/" stays.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::error_code failed;
    std::filesystem::path path = std::filesystem::weakly_canonical(folder, failed);
    return failed ? std::filesystem::path(folder).lexically_normal() : path;
}

bool IsAbsolute(const char* path) {
    return path && path[0] == '/';
}
} // namespace

TSettingsPlaces SettingsPlacesOfThisRun() {
    TSettingsPlaces places;
    // A relative or empty XDG_CONFIG_HOME counts as unset, and HOME is tried instead.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); IsAbsolute(config))
        places.ConfigHome = config;
    else if (const char* home = std::getenv("HOME"); IsAbsolute(home))
        places.ConfigHome = std::string(home) + "/.config";
    return places;
}

std::string UserSettingsFile(const TSettingsPlaces& places) {
    return places.ConfigHome.empty() ? std::string() : places.ConfigHome + "/lumvex/" + FileName;
}

std::vector<std::string> SettingsFileNames(const TSettingsPlaces& places,
                                           const std::string& exeFolder) {
    std::vector<std::string> files;
    if (!exeFolder.empty() && Resolved(exeFolder) != Resolved(places.InstalledBinFolder))
        files.push_back(exeFolder + FileName);
    if (const std::string user = UserSettingsFile(places); !user.empty())
        files.push_back(user);
    if (!places.SystemFile.empty())
        files.push_back(places.SystemFile);
    return files;
}
