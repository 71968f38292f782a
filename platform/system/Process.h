#pragma once

#include <cstdint>
#include <string>

// Starts the command, split at blanks and run without a shell, with its standard streams on
// /dev/null. Not waited for: it is started detached (not a child of this process), so it
// leaves no zombie and needs nobody to reap it. Returns the process id, or 0 when it could not
// be started.
std::uint32_t StartHiddenProcess(const std::string& commandLine);

// The same with the window-show argument of the design's callers: every command starts without
// a terminal or window of its own, whatever it asks for.
std::uint32_t StartProcess(const std::string& commandLine, std::uint16_t showWindow);
