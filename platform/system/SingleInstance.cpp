#include "platform/system/SingleInstance.h"

#include "platform/system/UserRuntimeDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <QtEndian>

#include <atomic>
#include <cerrno>

namespace {

constexpr off_t CellSize = 4;

// An object of ours: a regular file of this user that nobody else may open.
bool IsOwnFile(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

TFileDescriptor OpenOwnFile(const std::string& path, int flags) {
    TFileDescriptor file(open(path.c_str(), flags | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Valid() && !IsOwnFile(file.Get()))
        file.Reset();
    return file;
}

off_t SizeOf(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? info.st_size : -1;
}

std::atomic_ref<std::uint32_t> CellOf(void* view) {
    return std::atomic_ref<std::uint32_t>(*static_cast<std::uint32_t*>(view));
}

} // namespace

TNamedMutex::TNamedMutex(const std::string& name) {
    std::optional<std::string> path = UserObjectPath(name, ".lock");
    if (!path)
        return;
    FFile = OpenOwnFile(*path, O_CREAT);
    if (!FFile.Valid())
        return;
    // flock belongs to the open file, so the kernel drops it when the process dies.
    if (flock(FFile.Get(), LOCK_EX | LOCK_NB) == 0)
        FState = TState::Created;
    else if (errno == EWOULDBLOCK)
        FState = TState::AlreadyExists;
    else
        FFile.Reset();
}

TSharedCell::TSharedCell(const std::string& name) {
    std::optional<std::string> path = UserObjectPath(name, ".map");
    if (!path)
        return;
    // Open first; a cell of the wrong size is not ours to use and is left alone.
    if (TFileDescriptor file = OpenOwnFile(*path, 0);
        file.Valid() && SizeOf(file.Get()) == CellSize && Map(std::move(file)))
        return;
    // Create. Two processes may race here: a new file is empty until one of them sizes it, and
    // sizing an already sized cell changes nothing.
    TFileDescriptor file = OpenOwnFile(*path, O_CREAT);
    if (!file.Valid())
        return;
    off_t size = SizeOf(file.Get());
    if (size == 0 && ftruncate(file.Get(), CellSize) == 0)
        size = CellSize;
    if (size == CellSize)
        Map(std::move(file));
}

TSharedCell::~TSharedCell() {
    if (FView)
        munmap(FView, CellSize);
}

bool TSharedCell::Map(TFileDescriptor file) {
    void* view = mmap(nullptr, CellSize, PROT_READ | PROT_WRITE, MAP_SHARED, file.Get(), 0);
    if (view == MAP_FAILED)
        return false;
    FView = view;
    FHandle = std::move(file);
    return true;
}

// The cell holds its value little-endian whatever the machine.
std::uint32_t TSharedCell::Read() const {
    return FView ? qFromLittleEndian(CellOf(FView).load()) : 0;
}

void TSharedCell::Write(std::uint32_t value) {
    if (FView)
        CellOf(FView).store(qToLittleEndian(value));
}

bool TSharedCell::CompareExchange(std::uint32_t expected, std::uint32_t desired) {
    if (!FView)
        return false;
    std::uint32_t stored = qToLittleEndian(expected);
    return CellOf(FView).compare_exchange_strong(stored, qToLittleEndian(desired));
}
