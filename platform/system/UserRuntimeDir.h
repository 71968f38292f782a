#pragma once

#include <optional>
#include <string>

// The folder for this user's named objects (locks, shared cells, message endpoints), with a
// trailing '/': $XDG_RUNTIME_DIR, or else a folder /tmp/lumvex-<uid> made on first use. Either
// must be a real directory (no symbolic link) owned by this user that nobody else may enter;
// otherwise there is none, since any user could plant or read objects there.
std::optional<std::string> UserRuntimeDir();

// The path of a named object in that folder: the name with the kind's suffix appended.
std::optional<std::string> UserObjectPath(const std::string& name, const char* suffix);
