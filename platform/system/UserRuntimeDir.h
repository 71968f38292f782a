#pragma once

#include <optional>
#include <string>

// The folder for this user's named objects (locks, shared cells, message endpoints), with a
// trailing '/': $XDG_RUNTIME_DIR, or else the folder "lumvex" in the user's cache folder
// ($XDG_CACHE_HOME, or ~/.cache of the user's own home), made on first use. A shared folder
// such as /tmp is never used, since another user could make the folder first. Either must be a
// real directory (no symbolic link) owned by this user that nobody else may enter; otherwise
// there is none, since any user could plant or read objects there.
struct TRuntimeDir {
    std::optional<std::string> Path;
    std::string Error; // why there is none
};
TRuntimeDir FindUserRuntimeDir();
std::optional<std::string> UserRuntimeDir();

// The path of a named object in that folder: the name with the kind's suffix appended; when
// there is none, why (in error, if given).
std::optional<std::string> UserObjectPath(const std::string& name, const char* suffix,
                                          std::string* error = nullptr);
