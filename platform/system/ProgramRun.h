#pragma once

#include "platform/base/Result.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// How a program run by RunProgram ended.
struct TProgramEnd {
    enum class TKind {
        Exited,    // Status: its exit status
        Signalled, // Status: the signal that ended it
        TimedOut,  // killed at the time limit
        Stopped,   // killed because the caller's stop was requested
    };
    TKind Kind = TKind::Exited;
    int Status = 0;
    bool Ok() const { return Kind == TKind::Exited && Status == 0; }
};

// What to run: the path alone, with no shell and no arguments; input on its standard input,
// its standard output onto this process's standard error (a standard output of events stays
// the events'); this process's environment with Environment's NAME=VALUE entries in place of
// any of the same name.
struct TProgramRun {
    std::string Path;
    std::string Input;
    std::vector<std::string> Environment;
    std::chrono::steady_clock::duration Limit = std::chrono::seconds(10);
};

// Runs it to its end, killing it at the time limit or once stopWake (an eventfd, or -1) turns
// readable; the reason when it could not be started. The calling thread's ambient
// capabilities are cleared first, so that the program gets none: call it from a worker that
// needs none.
TResult<TProgramEnd> RunProgram(const TProgramRun& run, int stopWake);

// "exited with status 3", "was killed by signal 9", "ran longer than 10 s, killed".
std::string ProgramEndText(const TProgramEnd& end, const TProgramRun& run);
