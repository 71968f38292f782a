#pragma once

#include <cstdint>
#include <string>

// Starts the command, split at blanks and run without a shell, with its standard streams on
// /dev/null. Not waited for: it is started detached (not a child of this process), so it
// leaves no zombie and needs nobody to reap it. Returns the process id, or 0 when it could not
// be started.
std::uint32_t StartHiddenProcess(const std::string& commandLine);
