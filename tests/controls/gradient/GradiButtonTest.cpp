/*
 * Checks the gradient button as a live widget, together with the colour set it paints with:
 * defaults, mouse handling, references to other objects and repainting. A button does not own its
 * colour set or image list, so several tests delete one of these first and expect the button to
 * forget it. The repaint tests show the window, let pending paints finish and then count the
 * paints of each watched widget. Whether a colour change repaints buttons depends on design mode
 * and on the set having an owner.
 */
#include "controls/gradient/qbGradiBtn.h"
#include "controls/gradient/qbGradiClrs.h"
#include "tests/PaintCounter.h"
#include "tests/RowName.h"
#include "tests/TestApp.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace {

// A component widget that is not a gradient button.
class TOtherControl : public QWidget, public TComponent {
public:
    TOtherControl(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(owner) {}
};

class GradiButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        Window.resize(200, 100);
    }
    void Show() {
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        // Paints that showing and the setters asked for, so that a count starts from here.
        QApplication::processEvents();
    }

    // Before any widget, so that each test also runs alone.
    TTestApplication& App = TestApp();
    QWidget Window;
    TComponent Form;
};

TEST_F(GradiButtonTest, NewButtonHasItsDefaults) {
    TqbGradiButton button(&Form, &Window);
    EXPECT_EQ(button.size(), QSize(75, 25));
    EXPECT_EQ(button.IconX(), 5);
    EXPECT_EQ(button.IconY(), 5);
    EXPECT_EQ(button.CapX(), -1);
    EXPECT_EQ(button.CapY(), -1);
    EXPECT_EQ(button.ImageIndex(), -1);
    EXPECT_EQ(button.Colors(), nullptr);
    EXPECT_TRUE(button.focusPolicy() & Qt::TabFocus);
}

TEST_F(GradiButtonTest, PaintsEveryPixelItselfExactlyWhileItHasColours) {
    TqbGradiButton button(&Form, &Window);
    // This attribute tells Qt not to clear the background before a paint, so it may be set only
    // while the button fills its whole area, which it cannot do without colours.
    EXPECT_FALSE(button.testAttribute(Qt::WA_OpaquePaintEvent));
    auto* colors = new TqbGradiColors(&Form);
    button.SetColors(colors);
    EXPECT_TRUE(button.testAttribute(Qt::WA_OpaquePaintEvent));
    delete colors;
    EXPECT_EQ(button.Colors(), nullptr);
    EXPECT_FALSE(button.testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST_F(GradiButtonTest, ColourSetOfAnotherOwnerIsDroppedWhenFreed) {
    TComponent otherForm;
    TqbGradiButton button(&Form, &Window);
    // The set and the button have no owner in common, so the button has to learn of the deletion
    // by another way than through its owner.
    auto* colors = new TqbGradiColors(&otherForm);
    button.SetColors(colors);
    delete colors;
    EXPECT_EQ(button.Colors(), nullptr);
}

TEST_F(GradiButtonTest, FreedImageListIsDroppedAndNoIconDrawn) {
    TqbGradiColors colors(&Form);
    TqbGradiButton button(&Form, &Window);
    button.SetColors(&colors);
    // One image whose top-left pixel is red, the rest transparent.
    auto* images = new TImageList(4, 4);
    TBitmap picture(4, 4);
    picture.Canvas().Brush.Color = clFuchsia;
    picture.Canvas().FillRect(Rect(0, 0, 4, 4));
    picture.Canvas().SetPixel(0, 0, clRed);
    images->AddMasked(picture, clFuchsia);
    button.SetImages(images);
    button.SetImageIndex(0);
    TBitmap withIcon;
    PaintGradiButton(withIcon, colors, button.DrawState());
    // The icon sits at the default IconX and IconY of 5, so the red pixel (0, 0) of the image
    // lands here and its transparent neighbour at (6, 5).
    EXPECT_EQ(withIcon.Canvas().Pixel(5, 5), clRed);
    EXPECT_NE(withIcon.Canvas().Pixel(6, 5), clFuchsia);
    delete images;
    EXPECT_EQ(button.Images(), nullptr);
    // With the list gone DrawState() leaves the callback empty, so painting cannot reach the
    // deleted images.
    EXPECT_FALSE(button.DrawState().DrawIcon);
}

TEST_F(GradiButtonTest, HoverFollowsThePointerButNotWhileDesigning) {
    TqbGradiButton button(&Form, &Window);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.MouseIn());
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.MouseIn());
    // Design mode is switched on at the owner, and the button follows it.
    Form.SetDesigning(true);
    QApplication::sendEvent(&button, &enter);
    EXPECT_FALSE(button.MouseIn());
}

TEST_F(GradiButtonTest, PressStateReachesThePicture) {
    TqbGradiButton button(&Form, &Window);
    Show();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(button.DrawState().Pressed);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(button.DrawState().Pressed);
}

struct TDoubleClickCase {
    const char* Name;
    bool Handler;
    int Clicks;
    int DoubleClicks;
};

class GradiButtonDoubleClickTest : public GradiButtonTest,
                                   public ::testing::WithParamInterface<TDoubleClickCase> {};

TEST_P(GradiButtonDoubleClickTest, SecondClickPressesAgainUnlessHandled) {
    TqbGradiButton button(&Form, &Window);
    Show();
    int clicks = 0;
    int doubleClicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    if (GetParam().Handler)
        button.OnDblClick = [&] { ++doubleClicks; };
    const QPoint at(10, 10);
    QTest::mousePress(&button, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, at);
    // In a real double click this event takes the place of the second press, so the sequence is
    // press, release, double click, release.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, button.mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, {});
    QApplication::sendEvent(&button, &dbl);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, at);
    // A handler uses up the double click, so the second release completes no click: 1 click and 1
    // double click. Without a handler it counts as a press, which gives 2 clicks and 0 double
    // clicks.
    EXPECT_EQ(clicks, GetParam().Clicks);
    EXPECT_EQ(doubleClicks, GetParam().DoubleClicks);
}

INSTANTIATE_TEST_SUITE_P(, GradiButtonDoubleClickTest,
                         ::testing::Values(TDoubleClickCase{"with_handler", true, 1, 1},
                                           TDoubleClickCase{"without_handler", false, 2, 0}),
                         RowName);

TEST_F(GradiButtonTest, DefaultStatusChangeRepaintsAtOnce) {
    TqbGradiColors colors(&Form);
    TqbGradiButton button(&Form, &Window);
    button.SetColors(&colors);
    Show();
    TPaintCounter paints;
    paints.Watch(&button);
    // The opposite of the present status, so that the first call is a real change whatever a new
    // button starts with.
    const bool changed = !button.IsDefault();
    button.SetButtonStyle(changed);
    // No events are processed since the call, so a paint that was only scheduled would not be
    // counted yet.
    EXPECT_EQ(paints[&button], 1);
    button.SetButtonStyle(changed);
    EXPECT_EQ(paints[&button], 1);
    EXPECT_EQ(button.IsDefault(), changed);
}

TEST_F(GradiButtonTest, DesignTimeColourChangeRepaintsEveryGradientButtonOfTheOwner) {
    auto* colors = new TqbGradiColors(&Form);
    auto* otherColors = new TqbGradiColors(&Form);
    auto* mine = new TqbGradiButton(&Form, &Window);
    auto* usesOther = new TqbGradiButton(&Form, &Window);
    auto* plain = new TOtherControl(&Form, &Window);
    mine->SetColors(colors);
    usesOther->SetColors(otherColors);
    // The three widgets are kept apart, since Qt may paint overlapping siblings along with each
    // other and spoil the counts.
    usesOther->move(100, 0);
    plain->setGeometry(0, 50, 50, 20);
    Show();
    TPaintCounter paints;
    for (QWidget* w : std::initializer_list<QWidget*>{mine, usesOther, plain})
        paints.Watch(w);

    // At run time nothing is repainted, not even later for this change alone.
    colors->SetColorValue(TqbGradiColors::ciBegin, clRed);
    QApplication::processEvents();
    EXPECT_EQ(paints[mine], 0);

    Form.SetDesigning(true);
    // The call made at run time stored clRed although it repainted nothing, so the value is the
    // same here.
    colors->SetColorValue(TqbGradiColors::ciBegin, clRed); // unchanged: nothing
    EXPECT_EQ(paints[mine], 0);
    colors->SetColorValue(TqbGradiColors::ciBegin, clBlue);
    EXPECT_EQ(paints[mine], 1);
    // Buttons are reached through the owner and not by the set they use, so one with other colours
    // is repainted too.
    EXPECT_EQ(paints[usesOther], 1);
    EXPECT_EQ(paints[plain], 0);
    colors->SetMarkValue(TqbGradiColors::miRound, 2); // unchanged, still repaints
    EXPECT_EQ(paints[mine], 2);
}

TEST_F(GradiButtonTest, SetWithoutOwnerRepaintsNothing) {
    TqbGradiColors colors;
    // With design mode on, the missing owner is the only thing left that can prevent the repaint.
    colors.SetDesigning(true);
    auto* button = new TqbGradiButton(&Form, &Window);
    button->SetColors(&colors);
    Show();
    TPaintCounter paints;
    paints.Watch(button);
    colors.SetColorValue(TqbGradiColors::ciBegin, clBlue);
    EXPECT_EQ(paints[button], 0);
    // The button stays alive in the fixture after this local set is gone, so it is detached first.
    button->SetColors(nullptr);
}

TEST(GradiColorsTest, NewSetHoldsTheDefaults) {
    const TqbGradiColors colors;
    EXPECT_EQ(colors.clrBegin(), 15662335u);
    EXPECT_EQ(colors.clrEnd(), 14611192u);
    EXPECT_EQ(colors.clrMouseInBegin(), 15135999u);
    EXPECT_EQ(colors.clrMouseInEnd(), 13035261u);
    EXPECT_EQ(colors.clrOutBright(), 16777215u);
    EXPECT_EQ(colors.clrOutShadow(), 11915481u);
    EXPECT_EQ(colors.clrOutBorder(), 4605510u);
    EXPECT_EQ(colors.clrSelected(), 16771280u);
    EXPECT_EQ(colors.clrThick(), 16775150u);
    EXPECT_EQ(colors.clrMarkFace(), 6336511u);
    // The low byte is red and the next one green: 30186 = 117 * 256 + 234, which is RGB(234, 117,
    // 0).
    EXPECT_EQ(colors.clrMarkBorder(), 30186u);
    EXPECT_EQ(colors.clrText(), 0u);
    EXPECT_EQ(colors.clrDisaText(), 7169368u);
    EXPECT_EQ(colors.clrSelcText(), 0u);
    EXPECT_EQ(colors.clrDisabled(), 13424857u);
    const int marks[] = {-1, -1, -1, -1, 2};
    for (int i = 0; i < TqbGradiColors::MarkCount; ++i)
        EXPECT_EQ(colors.GetMarkValue(TqbGradiColors::TMarkIndex(i)), marks[i]);
}

} // namespace
