#include "platform/system/ProgramRun.h"

#include "platform/base/FileDescriptor.h"
#include "platform/base/SpawnSetup.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <string_view>
#include <utility>

extern char** environ;

namespace {

std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> entries;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        if (std::none_of(extra.begin(), extra.end(),
                         [&](const std::string& own) { return nameOf(own) == nameOf(entry); }))
            entries.push_back(entry);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// What is left of the input to write; a program that exits without reading it must not end
// this process with SIGPIPE: the signal is held in this thread while it writes, and taken
// should the write raise it.
class TInputWriter {
public:
    TInputWriter(TFileDescriptor fd, const std::string& input) : FFd(std::move(fd)), FLeft(input) {
        fcntl(FFd.Get(), F_SETFL, fcntl(FFd.Get(), F_GETFL) | O_NONBLOCK);
        Write();
    }
    int Fd() const { return FFd.Get(); }
    void Write() {
        sigset_t pipeSignal, previous;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        for (;;) {
            const ssize_t written =
                FLeft.empty() ? 0 : ::write(FFd.Get(), FLeft.data(), FLeft.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written > 0) {
                FLeft.remove_prefix(static_cast<std::size_t>(written));
                continue;
            }
            if (FLeft.empty() || errno != EAGAIN) {
                const timespec now{};
                sigtimedwait(&pipeSignal, nullptr, &now);
                FFd.Reset(); // the end of the input, or a program that does not read it
            }
            break;
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

private:
    TFileDescriptor FFd;
    std::string_view FLeft;
};

// No capability of this process goes to the program: under the service the watch holds
// CAP_NET_RAW ambient and inheritable, which an exec passes on. Capabilities belong to each
// thread, and the program is spawned from this one, which runs programs only.
void DropInheritedCapabilities() {
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    for (auto& word : data)
        word.inheritable = 0;
    syscall(SYS_capset, &header, data);
}

enum class TWaitEnd { Ended, TimedOut, Stopped };

// Feeds the input while it waits: one poll, the nearest deadline.
TWaitEnd AwaitEnd(int pidFd, int stopWake, TInputWriter& input,
                  std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return TWaitEnd::TimedOut;
        // A negative descriptor is left out by poll.
        pollfd waits[3] = {{pidFd, POLLIN, 0}, {stopWake, POLLIN, 0}, {input.Fd(), POLLOUT, 0}};
        const int ready = poll(waits, 3, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || waits[0].revents)
            return TWaitEnd::Ended;
        if (waits[1].revents)
            return TWaitEnd::Stopped;
        if (waits[2].revents)
            input.Write();
    }
}

} // namespace

TResult<TProgramEnd> RunProgram(const TProgramRun& run, int stopWake) {
    const auto deadline = std::chrono::steady_clock::now() + run.Limit;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return SystemError("cannot make a pipe", errno);
    TFileDescriptor reading(ends[0]), writing(ends[1]);
    TSpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.Actions, reading.Get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&setup.Actions, STDERR_FILENO, STDOUT_FILENO);
    std::vector<std::string> words{run.Path};
    std::vector<std::string> environment = Environment(run.Environment);
    const auto argv = Pointers(words);
    const auto envp = Pointers(environment);
    DropInheritedCapabilities();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, run.Path.c_str(), &setup.Actions, &setup.Attributes,
                                    argv.data(), envp.data());
    if (spawned != 0)
        return SystemError("cannot run " + run.Path, spawned);
    reading.Reset();
    TInputWriter input(std::move(writing), run.Input);
    // The child is ours and not yet reaped, so its pid names it until the waitpid below.
    // glibc 2.36's <sys/pidfd.h> lacks C linkage, so the call is made directly.
    const TFileDescriptor pidFd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    const int pidFdError = errno;
    const TWaitEnd waited =
        pidFd.Valid() ? AwaitEnd(pidFd.Get(), stopWake, input, deadline) : TWaitEnd::Stopped;
    if (waited != TWaitEnd::Ended)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!pidFd.Valid())
        return SystemError("cannot wait for " + run.Path, pidFdError);
    if (waited == TWaitEnd::TimedOut)
        return TProgramEnd{TProgramEnd::TKind::TimedOut};
    if (waited == TWaitEnd::Stopped)
        return TProgramEnd{TProgramEnd::TKind::Stopped};
    if (WIFSIGNALED(status))
        return TProgramEnd{TProgramEnd::TKind::Signalled, WTERMSIG(status)};
    return TProgramEnd{TProgramEnd::TKind::Exited, WEXITSTATUS(status)};
}

std::string ProgramEndText(const TProgramEnd& end, const TProgramRun& run) {
    switch (end.Kind) {
    case TProgramEnd::TKind::Exited:
        return "exited with status " + std::to_string(end.Status);
    case TProgramEnd::TKind::Signalled:
        return "was killed by signal " + std::to_string(end.Status);
    case TProgramEnd::TKind::TimedOut:
        return "ran longer than " +
               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(run.Limit).count()) +
               " s and was killed";
    case TProgramEnd::TKind::Stopped:
        return "was killed as the watch ended";
    }
    return {};
}
