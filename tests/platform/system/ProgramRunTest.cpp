/*
 * Runs small shell scripts through RunProgram and checks what they receive and how they end: by
 * exit, by signal, at the time limit or on a stop request. A run holds the path, the input, extra
 * environment entries and a limit; the second argument is the descriptor that asks for the stop,
 * -1 where a test has none. The result is false, with a Reason, when the program could not be run;
 * otherwise Kind and Status tell its end.
 */
#include "platform/system/ProgramRun.h"
#include "tests/RowName.h"
#include "tests/ScratchDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace {

class ProgramRun : public ScratchDir {
protected:
    // A script run by RunProgram as its path alone.
    std::string Script(const std::string& body) {
        const std::string path = WriteFile("program", "#!/bin/sh\n" + body + "\n");
        // The path itself is executed, not handed to sh, so the file needs its execute bit.
        chmod(path.c_str(), 0700);
        return path;
    }
    // A missing file reads as an empty string, so it fails the comparison rather than the read.
    std::string Read(const std::string& name) const {
        std::ostringstream text;
        text << std::ifstream(PathOf(name)).rdbuf();
        return text.str();
    }
};

TEST_F(ProgramRun, GetsItsInputAndTheGivenEnvironmentInPlaceOfTheSameNames) {
    setenv("LUMVEX_EVENT", "inherited", 1);
    const TProgramRun run{Script("cat > \"$OUT/input\"; printf '%s %s' \"$LUMVEX_EVENT\" \"$# $0\" "
                                 "> \"$OUT/environment\""),
                          "{\"event\":\"new\"}\n",
                          {"LUMVEX_EVENT=new", "OUT=" + Dir}};
    const auto end = RunProgram(run, -1);
    // Removed before the first ASSERT, which could leave the test early with the variable still
    // set.
    unsetenv("LUMVEX_EVENT");
    ASSERT_TRUE(end) << end.Reason();
    EXPECT_TRUE(end->Ok());
    EXPECT_EQ(Read("input"), "{\"event\":\"new\"}\n");
    EXPECT_EQ(Read("environment"), "new 0 " + PathOf("program"));
}

// Status is the exit code for Exited and the signal number for Signalled; the timed-out row
// expects 0.
struct TEndCase {
    const char* Name;
    const char* Body;
    TProgramEnd::TKind Kind;
    int Status;
    std::chrono::milliseconds Limit = std::chrono::seconds(10);
};

class ProgramEnds : public ProgramRun, public testing::WithParamInterface<TEndCase> {};

TEST_P(ProgramEnds, As) {
    // The caller's blocked stop signals are not the program's: TERM ends it.
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    // A child inherits the signal mask. Were it left blocked there, the script's own TERM would
    // stay pending and the script would exit normally.
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
    // 1 << 20 is 1,048,576 bytes, more than a pipe holds by default, so the write cannot complete
    // while nobody reads.
    const auto end =
        RunProgram({Script(GetParam().Body), std::string(1 << 20, 'x'), {}, GetParam().Limit}, -1);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_TRUE(end) << end.Reason();
    EXPECT_EQ(end->Kind, GetParam().Kind);
    EXPECT_EQ(end->Status, GetParam().Status);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProgramEnds,
    testing::Values(
        // It reads none of a megabyte of input: the write's broken pipe ends no test.
        TEndCase{"ExitStatusWithoutReadingItsInput", "exit 3", TProgramEnd::TKind::Exited, 3},
        TEndCase{"KilledBySignal", "kill -KILL $$", TProgramEnd::TKind::Signalled, SIGKILL},
        TEndCase{"TermIsNotBlocked", "kill -TERM $$", TProgramEnd::TKind::Signalled, SIGTERM},
        TEndCase{"KilledAtTheLimit", "exec sleep 60", TProgramEnd::TKind::TimedOut, 0,
                 std::chrono::milliseconds(300)}),
    RowName);

TEST_F(ProgramRun, IsKilledOnceTheStopIsRequested) {
    // The counter starts at 1, so the descriptor is readable, and the stop requested, before the
    // program starts.
    const int wake = eventfd(1, EFD_CLOEXEC);
    // exec puts sleep in the shell's place, so the kill hits sleep itself.
    const auto end = RunProgram({Script("exec sleep 60"), "", {}, std::chrono::seconds(60)}, wake);
    close(wake);
    ASSERT_TRUE(end) << end.Reason();
    EXPECT_EQ(end->Kind, TProgramEnd::TKind::Stopped);
}

TEST_F(ProgramRun, ThatCannotRunSaysWhy) {
    const auto end = RunProgram({PathOf("missing"), "", {}}, -1);
    ASSERT_FALSE(end);
    EXPECT_EQ(end.Reason(), "cannot run " + PathOf("missing") + ": No such file or directory");
}

} // namespace
