/*
 * Runs real shell scripts through TWatchExec and checks what they were given, how many ran
 * together and what was said about failures. The fixture writes a script into the scratch folder,
 * and the script leaves files there that the test reads back. Runs go through the starter of
 * TTestWorkers, so a test has to wait until the workers are idle before it looks at files or
 * messages. Messages arrive through a callback and are kept under a lock.
 */
#include "scan/events/WatchExec.h"
#include "tests/ScratchDir.h"
#include "tests/Sync.h"
#include "tests/TestWorkers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace {

TWatchEvent EventOf(TWatchEventKind kind, std::uint32_t address) {
    return {.Kind = kind,
            .Time = std::chrono::system_clock::time_point(std::chrono::seconds(1772373909)),
            .Address = address,
            .Mac = {0x02, 0x6c, 0x76, 0x00, 0x00, static_cast<std::uint8_t>(address & 0xFF)}};
}

class WatchExec : public ScratchDir {
protected:
    // A program that records its input and environment in a file named after the address,
    // and how many runs were under way as it started.
    std::string Recorder(const std::string& lastLine = "exit 0") {
        // A run marks itself with a file named after its process id before it counts the marks, so
        // the count includes itself and is at least 1. The sleep keeps runs overlapping long
        // enough to be counted, and the mark goes away at the end.
        const std::string body =
            "touch \"$dir/running.$$\"\n"
            "ls \"$dir\" | grep -c '^running' > \"$dir/count.$LUMVEX_ADDRESS\"\n"
            "{ cat; echo \"$LUMVEX_EVENT $LUMVEX_ADDRESS $LUMVEX_MAC "
            "$LUMVEX_NETWORK\"; } > \"$dir/seen.$LUMVEX_ADDRESS\"\n"
            "sleep 0.2\n"
            "rm \"$dir/running.$$\"\n";
        // lastLine decides the exit status, after everything has been recorded.
        const std::string path =
            WriteFile("hook", "#!/bin/sh\ndir=" + Dir + "\n" + body + lastLine + "\n");
        chmod(path.c_str(), 0700);
        return path;
    }
    std::size_t Count(const std::string& prefix) const {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Dir))
            count += entry.path().filename().string().starts_with(prefix);
        return count;
    }
    // Returns a copy, so the caller can read it without holding the lock.
    std::vector<std::string> Said() {
        std::lock_guard lock(FLock);
        return FSaid;
    }
    TWatchExec::TSay Say() {
        return [this](const std::string& line) {
            std::lock_guard lock(FLock);
            FSaid.push_back(line);
        };
    }

private:
    std::mutex FLock;
    std::vector<std::string> FSaid;
};

TEST_F(WatchExec, RunsEveryEventWithItsLineAndVariablesAtMostFourAtOnce) {
    TTestWorkers workers;
    TWatchExec exec(Recorder(), Say());
    // Nine runs are more than twice the four allowed at once, so some of them have to wait for
    // others to end.
    for (std::uint32_t host = 1; host <= 9; ++host)
        exec.Run(EventOf(TWatchEventKind::New, 0x0a4d0000 + host), "10.77.0.0/24",
                 workers.Starter());
    ASSERT_TRUE(WaitUntil([&] { return workers.Idle(); }, std::chrono::seconds(20)));
    EXPECT_EQ(Count("seen."), 9u);
    for (std::uint32_t host = 1; host <= 9; ++host) {
        std::ifstream count(PathOf("count.10.77.0." + std::to_string(host)));
        int running = 0;
        count >> running;
        EXPECT_GE(running, 1);
        EXPECT_LE(running, 4) << "host " << host;
    }
    // cat writes the event's line from standard input first, then echo adds the variables, which
    // is why the JSON comes before the plain line.
    std::ostringstream seen;
    seen << std::ifstream(PathOf("seen.10.77.0.5")).rdbuf();
    EXPECT_EQ(seen.str(), "{\"time\":\"2026-03-01T14:05:09Z\",\"event\":\"new\",\"address\":"
                          "\"10.77.0.5\",\"mac\":\"02:6c:76:00:00:05\",\"previous_mac\":null,"
                          "\"vendor\":null,\"known\":false}\n"
                          "new 10.77.0.5 02:6c:76:00:00:05 10.77.0.0/24\n");
    EXPECT_TRUE(Said().empty());
}

TEST_F(WatchExec, SaysAFailureOnceAndOnceWhenARunWorksAgain) {
    TTestWorkers workers;
    // For an online event the test in brackets succeeds and the script ends with 0; for other
    // events it exits with 7.
    const std::string failing = Recorder("[ \"$LUMVEX_EVENT\" = online ] || exit 7");
    TWatchExec exec(failing, Say());
    for (std::uint32_t host = 1; host <= 3; ++host)
        exec.Run(EventOf(TWatchEventKind::Offline, 0x0a4d0000 + host), "10.77.0.0/24",
                 workers.Starter());
    ASSERT_TRUE(WaitUntil([&] { return workers.Idle(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(exec.Failing());
    exec.Run(EventOf(TWatchEventKind::Online, 0x0a4d0001), "10.77.0.0/24", workers.Starter());
    ASSERT_TRUE(WaitUntil([&] { return workers.Idle(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(exec.Failing());
    // Three failed runs give one message, and the first success after them gives the second.
    EXPECT_EQ(Said(), (std::vector<std::string>{"exec: " + failing + " exited with status 7",
                                                "exec: " + failing + " works again"}));
}

TEST_F(WatchExec, RunsAreKilledWhenTheirOwnerStops) {
    // exec makes the sleep take over the shell's process, so killing that process leaves no child
    // behind. The file "started" shows that the program is running before the stop is requested.
    const std::string path =
        WriteFile("hook", "#!/bin/sh\ntouch " + PathOf("started") + "\nexec sleep 60\n");
    chmod(path.c_str(), 0700);
    TTestWorkers workers;
    TWatchExec exec(path, Say());
    exec.Run(EventOf(TWatchEventKind::Test, 0x0a4d0001), "10.77.0.0/24", workers.Starter());
    ASSERT_TRUE(WaitUntil([&] { return Exists("started"); }));
    workers.RequestStop();
    // The sleep would last 60 seconds, so being idle within 5 means the run was cut short.
    EXPECT_TRUE(WaitUntil([&] { return workers.Idle(); }, std::chrono::seconds(5)));
    // A run ended by the stop is not reported as a failure. front() is evaluated only when the
    // check fails, that is, when there is a message.
    EXPECT_TRUE(Said().empty()) << Said().front();
}

} // namespace
