#pragma once

#include <functional>
#include <string>

// Opens a web address or a file with the desktop's handler for it ("open"); failures go
// unnoticed. Needs the application object.
void ShellOpen(const std::string& address);

// Test seam: while set, addresses go to the hook instead of the desktop.
void SetShellOpenHook(std::function<void(const std::string&)> hook);
