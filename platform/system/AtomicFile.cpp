#include "platform/system/AtomicFile.h"

#include "platform/base/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// The error of the call that just failed, the temporary file removed.
TError Abandoned(const std::string& temporary, const std::string& what) {
    const int error = errno;
    unlink(temporary.c_str());
    return SystemError(what, error);
}

} // namespace

TResult<void> WriteFileAtomically(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    TFileDescriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.Valid())
        return SystemError(temporary, errno);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(file.Get(), text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return Abandoned(temporary, temporary);
        done += static_cast<std::size_t>(written);
    }
    if (fchmod(file.Get(), 0644) != 0 || fsync(file.Get()) != 0)
        return Abandoned(temporary, temporary);
    file.Reset();
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        return Abandoned(temporary, path);
    return {};
}
