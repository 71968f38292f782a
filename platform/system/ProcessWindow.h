#pragma once

#include "platform/system/Messages.h"

#include <chrono>
#include <cstdint>
#include <memory>

// A message window of this process made reachable from this user's other processes. Its
// handle is drawn at random for every object, so a handle left behind by a process that has
// ended reaches nobody, and a handle is never that of a message window in any process.
class TProcessWindow {
public:
    // On the thread that made wnd; messages arrive there, one at a time, like any other.
    explicit TProcessWindow(HWND wnd);
    ~TProcessWindow();
    TProcessWindow(const TProcessWindow&) = delete;
    TProcessWindow& operator=(const TProcessWindow&) = delete;

    // 0 when no endpoint could be made.
    std::uint32_t Handle() const;

private:
    struct TEndpoint;
    std::unique_ptr<TEndpoint> FEndpoint;
};

// Removes the endpoint that a crashed process left behind for handle. Only for a handle whose
// process is known to have ended.
void RemoveProcessWindowLeftover(std::uint32_t handle);

// Sends WM_COPYDATA to a process window of this user and waits for its handler; the handler's
// result, or 0 at once when the handle reaches nobody and after the time-out when the receiver
// does not answer. Needs no application object.
LRESULT SendCopyDataToProcessWindow(std::uint32_t handle, WPARAM wParam, const COPYDATASTRUCT& data,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(2));
