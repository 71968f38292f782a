#pragma once

#include <functional>
#include <optional>
#include <string>

// The exit status of a start that finds no desktop session to open the window in.
inline constexpr int NoDesktopSessionStatus = 1;

// Why there is no desktop session, judged from the environment before Qt is asked: neither
// DISPLAY nor WAYLAND_DISPLAY, unless QT_QPA_PLATFORM names a platform that needs neither.
std::optional<std::string> MissingDesktopSession();

// Says so on stderr, in one line.
void ReportNoDesktopSession(const std::string& reason);

// Runs start, the construction of the GUI application, with Qt's messages held back. When the
// platform cannot connect, Qt ends the process with an abort after several lines; instead it
// ends with NoDesktopSessionStatus and one line. Otherwise the held messages are passed on.
void StartWithoutPlatformAbort(const std::function<void()>& start);
