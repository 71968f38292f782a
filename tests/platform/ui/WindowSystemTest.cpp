/*
 * Checks, one test per row, which flags WindowSystemOf gives for a platform name and a Wayland
 * session flag; both flags are compared, so a row also fails on one that is set but not expected.
 */
#include "platform/ui/WindowSystem.h"

#include "tests/RowName.h"

#include <gtest/gtest.h>

namespace {

struct TWindowSystemCase {
    const char* Name;
    const char* Platform;
    bool WaylandSession;
    TWindowSystem Expected;
};

class WindowSystemTest : public ::testing::TestWithParam<TWindowSystemCase> {};

TEST_P(WindowSystemTest, FollowsThePlatformAndTheSession) {
    const TWindowSystemCase& c = GetParam();
    const TWindowSystem got = WindowSystemOf(c.Platform, c.WaylandSession);
    EXPECT_EQ(got.Composites, c.Expected.Composites);
    EXPECT_EQ(got.ManagerMoves, c.Expected.ManagerMoves);
}

// BareX and Xwayland share the name xcb and differ just in the session flag, so together they pin
// its effect. Offscreen has it set too and still expects what {} gives.
INSTANTIATE_TEST_SUITE_P(
    Platforms, WindowSystemTest,
    ::testing::Values(
        TWindowSystemCase{"BareX", "xcb", false, {}},
        TWindowSystemCase{"Xwayland", "xcb", true, {.ManagerMoves = true}},
        TWindowSystemCase{"Wayland", "wayland", true, {.Composites = true, .ManagerMoves = true}},
        TWindowSystemCase{
            "WaylandEgl", "wayland-egl", true, {.Composites = true, .ManagerMoves = true}},
        TWindowSystemCase{"Offscreen", "offscreen", true, {}}),
    RowName);

} // namespace
