#include "platform/system/SingleInstance.h"

#include "platform/system/UserRuntimeDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtEndian>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace {

constexpr off_t CellSize = 4;

// An object of ours: a regular file of this user that nobody else may open.
bool IsOwnFile(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

TFileDescriptor OpenOwnFile(const std::string& path, int flags, std::string& error) {
    TFileDescriptor file(open(path.c_str(), flags | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.Valid()) {
        error = "cannot open " + path + ": " + std::strerror(errno);
    } else if (!IsOwnFile(file.Get())) {
        error = path + " is not a private file of this user";
        file.Reset();
    }
    return file;
}

off_t SizeOf(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? info.st_size : -1;
}

// How long a cell access waits for another process's access to end: each holds the lock for
// one read and one write, so only a stopped or hostile holder is ever waited for this long.
constexpr int CellLockTries = 50;
constexpr auto CellLockRetry = std::chrono::milliseconds(1);

// A lock on the cell's bytes that belongs to this open file, not to the process, so threads
// and processes exclude each other alike; released when it goes.
class TCellLock {
public:
    TCellLock(int fd, short type) : FFd(fd) {
        if (fd < 0)
            return;
        struct flock range {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        range.l_len = CellSize;
        for (int tries = 0; tries < CellLockTries; ++tries) {
            if (fcntl(fd, F_OFD_SETLK, &range) == 0) {
                FHeld = true;
                return;
            }
            if (errno != EAGAIN && errno != EACCES && errno != EINTR)
                return;
            std::this_thread::sleep_for(CellLockRetry);
        }
    }
    ~TCellLock() {
        if (!FHeld)
            return;
        struct flock range {};
        range.l_type = F_UNLCK;
        range.l_whence = SEEK_SET;
        range.l_len = CellSize;
        fcntl(FFd, F_OFD_SETLK, &range);
    }
    TCellLock(const TCellLock&) = delete;
    TCellLock& operator=(const TCellLock&) = delete;

    bool Held() const { return FHeld; }

private:
    int FFd;
    bool FHeld = false;
};

// The value, when the file still has exactly the cell's size.
std::optional<std::uint32_t> ReadValue(int fd) {
    unsigned char bytes[CellSize];
    if (SizeOf(fd) != CellSize || pread(fd, bytes, sizeof bytes, 0) != CellSize)
        return std::nullopt;
    return qFromLittleEndian<std::uint32_t>(bytes);
}

bool WriteValue(int fd, std::uint32_t value) {
    unsigned char bytes[CellSize];
    qToLittleEndian(value, bytes);
    return pwrite(fd, bytes, sizeof bytes, 0) == CellSize;
}

} // namespace

TNamedMutex::TNamedMutex(const std::string& name) {
    std::optional<std::string> path = UserObjectPath(name, ".lock", &FError);
    if (!path)
        return;
    FFile = OpenOwnFile(*path, O_CREAT, FError);
    if (!FFile.Valid())
        return;
    // flock belongs to the open file, so the kernel drops it when the process dies.
    if (flock(FFile.Get(), LOCK_EX | LOCK_NB) == 0) {
        FState = TState::Created;
    } else if (errno == EWOULDBLOCK) {
        FState = TState::AlreadyExists;
    } else {
        FError = "cannot lock " + *path + ": " + std::strerror(errno);
        FFile.Reset();
    }
}

TSharedCell::TSharedCell(const std::string& name) {
    std::optional<std::string> path = UserObjectPath(name, ".map", &FError);
    if (!path)
        return;
    // Open first; a cell of the wrong size is not ours to use and is left alone.
    if (TFileDescriptor file = OpenOwnFile(*path, 0, FError);
        file.Valid() && SizeOf(file.Get()) == CellSize) {
        FHandle = std::move(file);
        return;
    }
    // Create. Two processes may race here: a new file is empty until one of them sizes it, and
    // sizing an already sized cell changes nothing.
    TFileDescriptor file = OpenOwnFile(*path, O_CREAT, FError);
    if (!file.Valid())
        return;
    off_t size = SizeOf(file.Get());
    if (size == 0 && ftruncate(file.Get(), CellSize) == 0)
        size = CellSize;
    if (size == CellSize) {
        FHandle = std::move(file);
        FError.clear();
    } else {
        FError = *path + " does not have the size of a cell";
    }
}

// The cell holds its value little-endian whatever the machine. A cell whose file no longer has
// its size (cut short or grown by someone) reads as 0 and takes no writes.
std::uint32_t TSharedCell::Read() const {
    TCellLock lock(FHandle.Get(), F_RDLCK);
    return lock.Held() ? ReadValue(FHandle.Get()).value_or(0) : 0;
}

void TSharedCell::Write(std::uint32_t value) {
    if (TCellLock lock(FHandle.Get(), F_WRLCK); lock.Held() && ReadValue(FHandle.Get()))
        WriteValue(FHandle.Get(), value);
}

bool TSharedCell::CompareExchange(std::uint32_t expected, std::uint32_t desired) {
    TCellLock lock(FHandle.Get(), F_WRLCK);
    return lock.Held() && ReadValue(FHandle.Get()) == expected &&
           WriteValue(FHandle.Get(), desired);
}
