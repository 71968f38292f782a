/*
 * Derives the two window traits from the platform plugin's name and the session's environment; the
 * name is matched by prefix, so "wayland-egl" counts as Wayland and "offscreen" gets neither
 * trait.
 */
#include "platform/ui/WindowSystem.h"

#include <QGuiApplication>

TWindowSystem WindowSystemOf(std::string_view platformName, bool waylandSession) {
    const bool wayland = platformName.starts_with("wayland");
    const bool x11 = platformName.starts_with("xcb");
    return {.Composites = wayland, .ManagerMoves = wayland || (x11 && waylandSession)};
}

TWindowSystem CurrentWindowSystem() {
    const bool waylandSession =
        qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
        qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    return WindowSystemOf(QGuiApplication::platformName().toStdString(), waylandSession);
}
