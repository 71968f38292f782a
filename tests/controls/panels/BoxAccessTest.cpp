/*
 * Checks how a captioned box appears to assistive software and reacts to keys and focus. The focus
 * policy decides which: without Tab focus it is static text, with it a link whose keys and press
 * action all end in OnClick.
 */
#include "controls/panels/qbFlat.h"
#include "tests/TestApp.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A captioned box that counts its clicks.
class BoxAccessTest : public ::testing::Test {
protected:
    BoxAccessTest() {
        Box.SetCaption("Lumvex help");
        Box.OnClick = [this](TqbBox*) { ++Clicks; };
    }
    QAccessibleInterface* Accessible() { return QAccessible::queryAccessibleInterface(&Box); }

    // Has to stay before Box, because members are built in the order of declaration and a widget
    // needs the application object.
    TApplicationFirst AppFirst;
    TqbFlat Box;
    int Clicks = 0;
};

TEST_F(BoxAccessTest, PlainBoxIsTextNamedByItsCaption) {
    EXPECT_EQ(Accessible()->role(), QAccessible::StaticText);
    EXPECT_EQ(Accessible()->text(QAccessible::Name), "Lumvex help");
    EXPECT_FALSE(Accessible()->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    // A name set explicitly goes before the caption.
    Box.setAccessibleName("help");
    EXPECT_EQ(Accessible()->text(QAccessible::Name), "help");
}

TEST_F(BoxAccessTest, BoxThatTakesTabIsALinkPressedByEnterSpaceOrItsAction) {
    Box.setFocusPolicy(Qt::TabFocus);
    EXPECT_EQ(Accessible()->role(), QAccessible::Link);
    QTest::keyClick(&Box, Qt::Key_Return);
    QTest::keyClick(&Box, Qt::Key_Enter);
    QTest::keyClick(&Box, Qt::Key_Space);
    QTest::keyClick(&Box, Qt::Key_A);
    // Return, Enter and Space click once each and A does nothing, which makes 3.
    EXPECT_EQ(Clicks, 3);
    Accessible()->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Clicks, 4);
}

TEST_F(BoxAccessTest, FocusComesAndGoesThroughEnterAndExit) {
    int entered = 0, exited = 0;
    Box.OnEnter = [&](TqbBox*) { ++entered; };
    Box.OnExit = [&](TqbBox*) { ++exited; };
    Box.setFocusPolicy(Qt::TabFocus);
    Box.show();
    Box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Box));
    Box.setFocus();
    EXPECT_EQ(entered, 1);
    Box.clearFocus();
    EXPECT_EQ(exited, 1);
}

} // namespace
