#pragma once

#include <functional>
#include <string>

// Opens a web address or a file with the desktop's handler for it ("open"). False when the
// address names a local file that is not there, or when no handler could be started (no
// xdg-open); what the handler does after it started goes unnoticed. Needs the application
// object.
bool ShellOpen(const std::string& address);

// Whether the address names a local file (a path or a file: URL) that is not there.
bool IsMissingLocalFile(const std::string& address);

// Test seam: while set, addresses of files that exist and other addresses go to the hook
// instead of the desktop, and its answer is ShellOpen's.
void SetShellOpenHook(std::function<bool(const std::string&)> hook);
