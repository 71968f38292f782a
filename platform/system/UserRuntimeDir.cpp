/*
 * Finds a folder private to the effective user and builds the paths of named objects in it.
 * XDG_RUNTIME_DIR is preferred; when it is unset, relative or fails the check, a "lumvex" folder
 * under the user's cache folder is made and must pass the same check. Nothing is remembered
 * between calls, so each lookup sees the current environment and permissions.
 */
#include "platform/system/UserRuntimeDir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Empty when the folder is a private directory of this user, else what is wrong with it.
std::string PrivateDirProblem(const std::string& path) {
    struct stat info {};
    // lstat does not follow a final symbolic link, so a link to a folder is reported as not a
    // directory.
    if (lstat(path.c_str(), &info) != 0)
        return path + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return path + " is not a directory";
    char detail[96];
    if (info.st_uid != geteuid()) {
        std::snprintf(detail, sizeof detail, " belongs to user %u, not to this user (%u)",
                      unsigned(info.st_uid), unsigned(geteuid()));
        return path + detail;
    }
    // Any group or other bit fails: 0750 & 077 leaves 050 and is refused, while 0700 leaves 0.
    if ((info.st_mode & 077) != 0) {
        std::snprintf(detail, sizeof detail, " is open to other users (mode %03o)",
                      unsigned(info.st_mode & 0777));
        return path + detail;
    }
    return {};
}

// The user's own home from the user database: $HOME may be another user's under sudo -E.
std::optional<std::string> HomeOfThisUser() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error to getpwuid_r: it returns 0 and leaves found null.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return std::nullopt;
    // pw_dir points into buffer, so the text is copied out before that goes.
    return std::string(found->pw_dir);
}

// Makes one level only, so a missing parent is an error. EEXIST counts as success whatever the
// entry is, which is why the caller checks the final folder afterwards.
bool MakeDir(const std::string& path, std::string& error) {
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    error = "cannot make " + path + ": " + std::strerror(errno);
    return false;
}

// dir must not be empty, as back() needs a character. The slash lets callers append a name
// directly: /run/user/1000 becomes /run/user/1000/.
TRuntimeDir Found(std::string dir) {
    if (dir.back() != '/')
        dir += '/';
    return {std::move(dir), {}};
}

} // namespace

TRuntimeDir FindUserRuntimeDir() {
    std::string runtimeProblem;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') {
        runtimeProblem = PrivateDirProblem(xdg);
        if (runtimeProblem.empty())
            return Found(xdg);
        // Kept as a prefix, so that if the cache folder fails too, the error explains both
        // attempts.
        runtimeProblem = "XDG_RUNTIME_DIR: " + runtimeProblem + "; ";
    }
    std::string cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
        cache = xdg;
    } else if (std::optional<std::string> home = HomeOfThisUser()) {
        cache = *home + "/.cache";
    } else {
        return {std::nullopt, runtimeProblem + "the home folder of this user is unknown"};
    }
    const std::string dir = cache + "/lumvex";
    std::string error;
    if (!MakeDir(cache, error) || !MakeDir(dir, error))
        return {std::nullopt, runtimeProblem + error};
    // An existing entry is not trusted because it exists: the check decides.
    if (std::string problem = PrivateDirProblem(dir); !problem.empty())
        return {std::nullopt, runtimeProblem + problem};
    return Found(dir);
}

std::optional<std::string> UserRuntimeDir() {
    return FindUserRuntimeDir().Path;
}

std::optional<std::string> UserObjectPath(const std::string& name, const char* suffix,
                                          std::string* error) {
    // A slash could lead out of the private folder, so such names are refused. Otherwise the name
    // "cell" with the suffix ".map" gives /run/user/1000/cell.map when that is the folder found.
    if (name.empty() || name.find('/') != std::string::npos) {
        if (error)
            *error = "no object may be named '" + name + "'";
        return std::nullopt;
    }
    TRuntimeDir dir = FindUserRuntimeDir();
    if (!dir.Path) {
        if (error)
            *error = dir.Error;
        return std::nullopt;
    }
    return *dir.Path + name + suffix;
}
