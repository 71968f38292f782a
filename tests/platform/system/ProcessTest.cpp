#include "platform/system/Process.h"
#include "tests/Sync.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// A child that nobody reaps stays a zombie, and kill(pid, 0) keeps succeeding on it.
bool GoneWithin(pid_t pid, std::chrono::seconds limit) {
    return WaitUntil([pid] { return kill(pid, 0) != 0; }, limit) && errno == ESRCH;
}

TEST(StartHiddenProcess, StartsWithoutWaitingAndLeavesNoZombie) {
    const std::uint32_t pid = StartHiddenProcess("sleep 30");
    ASSERT_NE(pid, 0u);
    EXPECT_EQ(kill(static_cast<pid_t>(pid), 0), 0); // still running: not waited for
    kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_TRUE(GoneWithin(static_cast<pid_t>(pid), std::chrono::seconds(10)));
}

TEST(StartHiddenProcess, UnknownOrEmptyCommandGivesZero) {
    EXPECT_EQ(StartHiddenProcess("no-such-command-lumvex"), 0u);
    EXPECT_EQ(StartHiddenProcess("   "), 0u);
}

TEST(StartHiddenProcess, RunsWithoutAShell) {
    char dir[] = "/tmp/lumvex-process-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string marker = std::string(dir) + "/made";
    // With a shell the ';' would run a second command.
    const std::uint32_t pid = StartHiddenProcess("echo x; touch " + marker);
    ASSERT_NE(pid, 0u);
    ASSERT_TRUE(GoneWithin(static_cast<pid_t>(pid), std::chrono::seconds(10)));
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
    rmdir(dir);
}

TEST(StartHiddenProcess, IsNoChildOfThisProcess) {
    const std::uint32_t pid = StartHiddenProcess("sleep 30");
    ASSERT_NE(pid, 0u);
    // Nothing here has to reap it: it is not ours to wait for.
    errno = 0;
    EXPECT_EQ(waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_TRUE(GoneWithin(static_cast<pid_t>(pid), std::chrono::seconds(10)));
}

TEST(StartHiddenProcess, StandardStreamsGoToDevNull) {
    char dir[] = "/tmp/lumvex-process-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // cp -P copies the link /proc/self/fd/N itself: the copy names what the stream was.
    std::string links[3];
    for (int fd = 0; fd < 3; ++fd) {
        links[fd] = std::string(dir) + "/fd" + std::to_string(fd);
        const std::uint32_t pid =
            StartHiddenProcess("cp -P /proc/self/fd/" + std::to_string(fd) + " " + links[fd]);
        ASSERT_NE(pid, 0u);
        ASSERT_TRUE(GoneWithin(static_cast<pid_t>(pid), std::chrono::seconds(10)));
        std::error_code error;
        EXPECT_EQ(std::filesystem::read_symlink(links[fd], error), "/dev/null")
            << "stream " << fd << ": " << error.message();
    }
    std::filesystem::remove_all(dir);
}

} // namespace
