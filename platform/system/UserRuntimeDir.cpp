#include "platform/system/UserRuntimeDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

bool IsPrivateDir(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

} // namespace

std::optional<std::string> UserRuntimeDir() {
    std::string dir;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') {
        dir = xdg;
    } else {
        dir = "/tmp/lumvex-" + std::to_string(geteuid());
        // An existing entry is not trusted because it exists: the check below decides.
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return std::nullopt;
    }
    if (!IsPrivateDir(dir))
        return std::nullopt;
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

std::optional<std::string> UserObjectPath(const std::string& name, const char* suffix) {
    std::optional<std::string> dir = UserRuntimeDir();
    if (!dir || name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    return *dir + name + suffix;
}
