/*
 * Finds a separate helper program that can hold CAP_NET_RAW, checks that it would really get it,
 * starts it and reads its messages over a socket pair. Start counts as successful only once the
 * helper's first message is the ready one; after that Receive takes messages without blocking. The
 * object owns both the child process and this end of the socket, so destroying it ends the helper.
 * A failed Receive closes the socket, and later calls then fail too.
 */
#include "platform/net/ProbeHelper.h"

#include "platform/base/SpawnSetup.h"
#include "platform/net/NetRawCapability.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#ifndef LUMVEX_PROBE_HELPER
// Appended to the program's own folder, so a build that defines another value must keep it
// relative to that folder.
#define LUMVEX_PROBE_HELPER "../libexec/lumvex/lumvex-probe"
#endif

namespace {

constexpr const char* HelperName = "lumvex-probe";

bool Executable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

// The folder this program runs from, with its slash.
std::optional<std::string> ProgramFolder() {
    std::vector<char> self(4096);
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0)
        return std::nullopt;
    // readlink writes no terminating zero; the returned length alone marks the end.
    std::string path(self.data(), static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    return path.substr(0, slash + 1);
}

// A file without capabilities, or one that cannot be read, gives null and counts as not carrying
// it.
bool FileCarriesNetRaw(const std::string& path) {
    cap_t caps = cap_get_file(path.c_str());
    if (!caps)
        return false;
    cap_flag_value_t permitted = CAP_CLEAR;
    cap_get_flag(caps, CAP_NET_RAW, CAP_PERMITTED, &permitted);
    cap_free(caps);
    return permitted == CAP_SET;
}

// The helper gets its socket as descriptor 3 and nothing else of this process: no terminal
// input or output, every signal at its default and none blocked.
struct TProbeSpawn : TSpawnSetup {
    explicit TProbeSpawn(int socket) {
        // The socket is placed first: were it descriptor 0 or 1 here, opening /dev/null there
        // would replace it before it was copied. The copy has no close-on-exec flag and so
        // outlives the exec.
        posix_spawn_file_actions_adddup2(&Actions, socket, ProbeHelperSocketFd);
        posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    }
};

} // namespace

std::optional<std::string> FindProbeHelper() {
    const auto folder = ProgramFolder();
    if (!folder)
        return std::nullopt;
    for (const std::string& candidate : {*folder + HelperName, *folder + LUMVEX_PROBE_HELPER})
        if (Executable(candidate)) {
            // Said to a person as a path they can give setcap.
            std::unique_ptr<char, decltype(&free)> real(realpath(candidate.c_str(), nullptr), free);
            return real ? std::string(real.get()) : candidate;
        }
    return std::nullopt;
}

TResult<std::string> UsableProbeHelper() {
    auto path = FindProbeHelper();
    if (!path)
        return Error(std::string("no probe helper (") + HelperName +
                     ") beside this program or in " + LUMVEX_PROBE_HELPER + " from it");
    // Tested before the shortcut for root, since exec grants nobody, root included, a file
    // capability outside the bounding set.
    if (prctl(PR_CAPBSET_READ, CAP_NET_RAW) != 1)
        return Error("CAP_NET_RAW is not in this process's bounding set");
    // Root's helper has every capability; an ambient one goes to the helper too, whether its
    // file carries one (not more than this process holds, under no_new_privs) or not.
    if (geteuid() == 0 || NetRawCapability::Ambient())
        return *path;
    // From here on the capability can only come from the helper's file, so whatever makes exec
    // ignore file capabilities is a refusal.
    if (!FileCarriesNetRaw(*path))
        return Error(*path + " does not carry cap_net_raw+p");
    if (prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1)
        return Error("this process may gain no privileges (no_new_privs): " + *path +
                     " would run without CAP_NET_RAW");
    struct statvfs mount {};
    // When statvfs itself fails, the path is still accepted.
    if (statvfs(path->c_str(), &mount) == 0 && (mount.f_flag & ST_NOSUID))
        return Error(*path + " lies on a nosuid file system, where its capability does not count");
    return *path;
}

TResult<std::unique_ptr<TProbeHelper>>
TProbeHelper::Start(const std::string& path, const TProbeHelperRequest& request, int stop) {
    int ends[2];
    // SOCK_SEQPACKET keeps message boundaries, so one recv takes one whole message.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return SystemError("probe helper socket", errno);
    TFileDescriptor ours(ends[0]), theirs(ends[1]);
    // dup2 onto itself would leave close-on-exec set.
    if (theirs.Get() == ProbeHelperSocketFd)
        theirs = TFileDescriptor(fcntl(theirs.Get(), F_DUPFD_CLOEXEC, ProbeHelperSocketFd + 1));
    if (!theirs.Valid())
        return SystemError("probe helper socket", errno);
    const std::vector<std::string> words = ProbeHelperArguments(request);
    // These pointers borrow from path and words, which must stay unchanged until the spawn
    // returns.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    char* noEnvironment[] = {nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno.
    const int spawned = [&] {
        TProbeSpawn setup(theirs.Get());
        return posix_spawn(&pid, path.c_str(), &setup.Actions, &setup.Attributes, argv.data(),
                           noEnvironment);
    }();
    if (spawned != 0)
        return SystemError("start " + path, spawned);
    // With this copy still open, the helper's exit would never read as the end of the connection.
    theirs.Reset();
    // From here each early return destroys the helper object, which kills and reaps the child.
    std::unique_ptr<TProbeHelper> helper(new TProbeHelper(pid, std::move(ours)));
    auto first = helper->ReceiveWithin(ProbeHelperTimings::StartWait, stop);
    if (!first)
        return first.Err();
    if (const auto* refused = std::get_if<TProbeHelperRefused>(&**first))
        return Error(refused->Reason, refused->Code);
    if (!std::holds_alternative<TProbeHelperReady>(**first))
        return Error("the probe helper did not begin with its ready message");
    return helper;
}

TProbeHelper::~TProbeHelper() {
    // SIGKILL cannot be ignored, so the wait that follows is for a process already ending; the
    // wait keeps it from staying a zombie.
    FSocket.Reset();
    kill(FPid, SIGKILL);
    while (waitpid(FPid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// An empty optional means nothing waits yet; an error means the conversation is over.
TResult<std::optional<TProbeHelperMessage>> TProbeHelper::Receive() {
    if (!FSocket.Valid())
        return Error("the probe helper has ended");
    std::vector<std::byte> frame(ProbeHelperWire::MaxFrameBytes);
    ssize_t got;
    do
        got = recv(FSocket.Get(), frame.data(), frame.size(), MSG_DONTWAIT | MSG_TRUNC);
    while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return std::optional<TProbeHelperMessage>();
    std::optional<TProbeHelperMessage> message;
    if (got > 0 && static_cast<std::size_t>(got) <= frame.size())
        message = ParseProbeHelperMessage(std::span(frame).first(static_cast<std::size_t>(got)));
    if (message)
        return message;
    // Saved first, because closing the socket may change errno.
    const int error = errno;
    FSocket.Reset();
    if (got < 0)
        return SystemError("probe helper", error);
    return Error(got == 0 ? "the probe helper has ended"
                          : "the probe helper sent a malformed message");
}

TResult<std::optional<TProbeHelperMessage>>
TProbeHelper::ReceiveWithin(std::chrono::milliseconds timeout, int stop) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto got = Receive();
        // A message that already waits wins over both the stop and the deadline.
        if (!got || *got)
            return got;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Error("the probe helper said nothing for " + std::to_string(timeout.count()) +
                         " ms");
        // poll passes over a negative descriptor.
        pollfd entries[] = {{FSocket.Get(), POLLIN, 0}, {stop, POLLIN, 0}};
        // The cast above rounds down: with 1.7 ms left, a poll of 1 ms would wake early and the
        // next pass, seeing 0, would give up too soon; 2 ms reaches the deadline. An interrupted
        // poll just goes round again.
        poll(entries, 2, static_cast<int>(left.count()) + 1);
        if (entries[1].revents)
            return Error("stopped before the probe helper spoke");
    }
}
