#pragma once

#include <string_view>

// What the window system does for a top-level window, by the platform plugin that draws it and
// the session it runs in.
struct TWindowSystem {
    // The compositor blends a window's transparent pixels with what lies below them, so a window
    // gets its shape from its alpha; a Wayland compositor takes no other shape.
    bool Composites = false;
    // The window manager moves a window on request while the pointer drags: a Wayland client
    // cannot place its window at all, and under Xwayland the compositor does not follow the moves
    // an X client makes of its own window during a drag.
    bool ManagerMoves = false;
    bool operator==(const TWindowSystem&) const = default;
};

// platformName: Qt's platform plugin ("xcb", "wayland", "wayland-egl", "offscreen");
// waylandSession: a Wayland compositor runs the session (Xwayland serves the X clients).
TWindowSystem WindowSystemOf(std::string_view platformName, bool waylandSession);
// The running application's.
TWindowSystem CurrentWindowSystem();
