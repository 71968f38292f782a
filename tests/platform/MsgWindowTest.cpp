/*
 * Checks that posting to a handle without a window reports failure.
 */
#include "platform/MsgWindow.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(MsgWindow, PostToUnknownHandleFails) { EXPECT_FALSE(PostMessage(0xFFFFFF, WM_USER, 0, 0)); }
