/*
 * Reads lease files, server configurations and Kea sockets into one TDhcpReading. ReadDhcpSources
 * runs a single TSourceReader twice over the same reading: first the sources given, then the
 * defaults not among them. Each source yields a TResult, which Take turns into either facts in the
 * knowledge or a warning, so one failing source does not stop the next.
 */
#include "scan/dhcp/DhcpSources.h"

#include "platform/base/FileDescriptor.h"
#include "scan/dhcp/KeaControl.h"
#include "scan/dhcp/LeaseFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace {

// Far above any server's file (10 000 leases of dhcpd are 4 MiB).
constexpr off_t MostFileBytes = 256 * 1024 * 1024;

// Every check is made on the open descriptor, not on the path, so the file checked is the file
// read even if the name is given to another one meanwhile.
TResult<std::string> ReadRegularFile(const std::string& path) {
    // Not blocking, so that a FIFO named by mistake cannot hold the open.
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.Valid())
        return SystemError(path, errno);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0)
        return SystemError(path, errno);
    if (!S_ISREG(status.st_mode))
        return Error(path + ": not a regular file");
    if (status.st_size > MostFileBytes)
        return Error(path + ": larger than " + std::to_string(MostFileBytes / (1024 * 1024)) +
                     " MiB");
    // The text is sized first and filled in place. A read may bring less than asked: of 10000
    // bytes, a first read of 4096 leaves 5904 for the next round. A file that reports size 0 gives
    // an empty text.
    std::string text;
    text.resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    // A file that grows while it is read (a server appending) is read to its size at the start.
    while (got < text.size()) {
        const ssize_t n = ::read(file.Get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SystemError(path, errno);
        // The file was shortened while being read; the resize below then cuts off the zero bytes
        // that were never filled.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

// Gives bare names, not paths, in whatever order the directory yields them; a caller that needs an
// order must sort.
TResult<std::vector<std::string>> ListFolder(const std::string& folder) {
    std::error_code error;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        names.push_back(entry->path().filename().string());
    // Catches a folder that would not open as well as a step that failed midway, so a partial list
    // is never returned.
    if (error)
        return SystemError(folder, error.value());
    return names;
}

// A default source that is not there, or not for this user, is no source.
bool Absent(const TError& error) {
    // ECONNREFUSED stands for a socket file still there with no server listening on it.
    return error.Code == TErrorCode::System &&
           (error.Errno == ENOENT || error.Errno == ENOTDIR || error.Errno == EACCES ||
            error.Errno == ECONNREFUSED);
}

class TSourceReader {
public:
    // Keeps a reference: the reading must outlive the reader.
    explicit TSourceReader(TDhcpReading& reading) : FReading(reading) {}

    void Read(const TDhcpSourcePaths& paths, bool defaults) {
        for (const std::string& path : paths.LeaseFiles)
            Take(path, defaults, "leases", ReadLeases(path));
        for (const std::string& path : paths.ConfigFiles)
            Take(path, defaults, "configuration", ReadConfig(path));
        for (const std::string& path : paths.KeaSockets)
            Take(path, defaults, "Kea socket", AskKea(path));
    }

private:
    static TResult<std::vector<TDhcpLease>> ReadLeases(const std::string& path) {
        const auto text = ReadRegularFile(path);
        if (!text)
            return text.Err();
        // The parser sees only the text, so the path is put before its reason here.
        auto leases = ParseLeaseFile(*text);
        if (!leases)
            return Error(path + ": " + leases.Reason());
        return leases;
    }

    TResult<TDhcpConfig> ReadConfig(const std::string& path) const {
        return ParseServerConfig(path, FFiles);
    }

    // T selects the matching Add overload. Silence needs both a default source and an Absent
    // error: a default file that exists but does not parse still warns, and a source the user
    // named warns even when it is missing.
    template <typename T>
    void Take(const std::string& path, bool isDefault, const char* what, TResult<T> read) {
        if (!read) {
            if (!(isDefault && Absent(read.Err())))
                FReading.Warnings.push_back("no DHCP " + std::string(what) +
                                            " known: " + read.Reason());
            return;
        }
        Add(path, std::move(*read));
    }

    void Add(const std::string& path, std::vector<TDhcpLease> leases) {
        FReading.Knowledge.AddLeases(path, std::move(leases));
    }
    void Add(const std::string& path, const TDhcpConfig& config) {
        FReading.Knowledge.AddConfig(path, config);
    }
    // Both halves go in under the same path, so either one is told with the socket as its source.
    void Add(const std::string& path, TKeaKnowledge kea) {
        FReading.Knowledge.AddLeases(path, std::move(kea.Leases));
        FReading.Knowledge.AddConfig(path, kea.Config);
    }

    TDhcpReading& FReading;
    TConfigFiles FFiles = SystemConfigFiles();
};

} // namespace

TDhcpSourcePaths DefaultDhcpSources() {
    return {.LeaseFiles = {"/var/lib/misc/dnsmasq.leases", "/var/lib/dhcp/dhcpd.leases",
                           "/var/lib/kea/kea-leases4.csv"},
            .ConfigFiles = {"/etc/dnsmasq.conf", "/etc/dhcp/dhcpd.conf"},
            .KeaSockets = {"/run/kea/kea4-ctrl-socket"}};
}

TConfigFiles SystemConfigFiles() {
    return {ReadRegularFile, ListFolder};
}

TDhcpReading ReadDhcpSources(const TDhcpSourcePaths& given, const TDhcpSourcePaths& defaults) {
    // A default also given is read once, as given.
    const auto notGiven = [](std::vector<std::string> paths, const std::vector<std::string>& of) {
        // Compared letter for letter, within one kind of source. With "/etc/dnsmasq.conf" given,
        // only "/etc/dhcp/dhcpd.conf" is left of the default configurations, and a failure of the
        // given one is then never passed over as a default's.
        std::erase_if(paths, [&](const std::string& path) {
            return std::find(of.begin(), of.end(), path) != of.end();
        });
        return paths;
    };
    TDhcpReading reading;
    TSourceReader reader(reading);
    // The given sources must come first: between overlapping pools, or leases that end at the same
    // time, the knowledge keeps the one added earlier.
    reader.Read(given, false);
    reader.Read({notGiven(defaults.LeaseFiles, given.LeaseFiles),
                 notGiven(defaults.ConfigFiles, given.ConfigFiles),
                 notGiven(defaults.KeaSockets, given.KeaSockets)},
                true);
    return reading;
}
