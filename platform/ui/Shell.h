#pragma once

#include <functional>
#include <string>

// What is called when the desktop's handler started but then failed (xdg-open finds no
// browser); it may come after the caller has gone, so it must own what it touches.
using TOpenFailed = std::function<void()>;

// Opens a web address or a file with the desktop's handler for it ("open"). False when the
// address names a local file that is not there, or when no handler could be started (no
// xdg-open). A handler that ends with a failure calls failedLater, from the event loop. Needs
// the application object.
bool ShellOpen(const std::string& address, TOpenFailed failedLater = {});

// Whether the address names a local file (a path or a file: URL) that is not there.
bool IsMissingLocalFile(const std::string& address);

// Test seam: while set, addresses of files that exist and other addresses go to the hook
// instead of the desktop, and its answer is ShellOpen's.
void SetShellOpenHook(std::function<bool(const std::string&)> hook);
