/*
 * Checks a push button that draws its face from an image list, with one index per state and an
 * optional mask image that limits where a press counts. The list's pictures are plain colours, so
 * a single pixel from the middle of the face tells which index was used. The fixture builds the
 * list and the button; a test then sets the indexes, brings about a state with mouse, key or enter
 * events, and compares Face with ImageColors or counts signals.
 */
#include "controls/picture_buttons/qbImglstBtn.h"
#include "platform/draw/ImageList.h"
#include "tests/RowName.h"
#include "tests/TestApp.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr TColor FaceColor = RGB(1, 2, 3);
// Image i of the list is a plain square of ImageColors[i]; image 5 is the mask: white on the
// left half, black on the right.
constexpr TColor ImageColors[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0),
                                  RGB(0, 200, 200)};
// Follows from the number of ImageColors, as MakeImages adds the mask after them; another colour
// in that array moves it.
constexpr int MaskIndex = 5;
constexpr int Side = 16;
// White covers columns 0 to 7 and black 8 to 15, so x = 3 and x = 12 lie well within their halves.
const QPoint MaskWhite(3, 8);
const QPoint MaskBlack(12, 8);

// The order of the Add calls fixes the indexes: the colours take 0 to 4 and the mask 5.
std::unique_ptr<TImageList> MakeImages() {
    auto list = std::make_unique<TImageList>(Side, Side);
    TBitmap picture(Side, Side);
    for (const TColor color : ImageColors) {
        picture.Canvas().Brush.Color = color;
        picture.Canvas().FillRect(Rect(0, 0, Side, Side));
        list->Add(picture);
    }
    picture.Canvas().Brush.Color = clBlack;
    picture.Canvas().FillRect(Rect(0, 0, Side, Side));
    picture.Canvas().Brush.Color = clWhite;
    picture.Canvas().FillRect(Rect(0, 0, Side / 2, Side));
    list->Add(picture);
    return list;
}

class ImageListButton : public ::testing::Test {
protected:
    // The button has the size of one image, so a point on the button is the same point on the
    // mask. The application comes first because no QWidget may be created without it.
    void SetUp() override {
        TestApp();
        Images = MakeImages();
        Button = std::make_unique<TqbImageListButton>();
        Button->setText("caption");
        Button->resize(Side, Side);
        Button->SetColor(FaceColor);
        Button->SetImageList(Images.get());
        Button->show();
    }
    // Relies on the kinds being consecutive from ixButton to ixMask and in the same order as the
    // array's elements.
    void SetIndexes(const TImageIndexes& indexes) {
        for (int kind = ixButton; kind <= ixMask; ++kind)
            Button->SetIndex(TImageIndexKind(kind), indexes[size_t(kind)]);
    }
    // The event goes straight to the button, so the state does not depend on where the real
    // pointer is.
    void Enter() {
        QEnterEvent enter(QPointF(8, 8), QPointF(8, 8), Button->mapToGlobal(QPointF(8, 8)));
        QCoreApplication::sendEvent(Button.get(), &enter);
    }
    // Through the window system's path, which makes the second press a double click.
    void DoubleClick(QPoint at) {
        QWindow* window = Button->windowHandle();
        // A failed assertion here leaves only this helper; the calling test goes on to its own
        // checks.
        ASSERT_NE(window, nullptr);
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    }
    // The colour of the face's middle pixel, as the button paints it.
    TColor Face() { return FromQRgb(Button->grab().toImage().pixel(8, 8)); }

    // Declared before Button so that it is destroyed after it: the button refers to this list
    // without owning it.
    std::unique_ptr<TImageList> Images;
    std::unique_ptr<TqbImageListButton> Button;
};

struct TStateCase {
    const char* Name;
    TImageIndexes Indexes;
    // The state to bring about with real events before the face is read; it is never handed to the
    // button.
    TImageButtonState State;
    int Shown; // the image on the face; -1: the face's plain colour
};

class StateTable : public ImageListButton, public ::testing::WithParamInterface<TStateCase> {};

TEST_P(StateTable, FaceShowsTheStatesImage) {
    const TStateCase& c = GetParam();
    SetIndexes(c.Indexes);
    Button->setEnabled(c.State.Enabled);
    if (c.State.MouseIn)
        Enter();
    if (c.State.Pressed)
        QTest::mousePress(Button.get(), Qt::LeftButton, {}, QPoint(8, 8));
    // Read while the mouse button is still down, as the pressed picture would be gone after the
    // release.
    EXPECT_EQ(Face(), c.Shown < 0 ? FaceColor : ImageColors[c.Shown]);
    if (c.State.Pressed)
        QTest::mouseRelease(Button.get(), Qt::LeftButton, {}, QPoint(8, 8));
}

// The order is normal, pointer over, pressed, disabled, mask. With -1 for disabled, this set shows
// its pressed picture when disabled.
constexpr TImageIndexes CloseButton = {0, 1, 2, -1, -1};
constexpr TImageButtonState Normal{};
constexpr TImageButtonState Over{.MouseIn = true};
constexpr TImageButtonState Pressed{.Pressed = true};
constexpr TImageButtonState Disabled{.Enabled = false};

// Zero is a real image for the normal and pressed states but means unset for pointer-over and
// disabled. A disabled index of -1 falls back to the pressed image and then to the normal one,
// while 0 goes straight to the normal one: {3, 2, 1, 0, -1} shows 3, not 1. An index past the end
// of the list gives the plain face colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateTable,
    ::testing::Values(
        TStateCase{"CloseNormal", CloseButton, Normal, 0},
        TStateCase{"ClosePointerOver", CloseButton, Over, 1},
        TStateCase{"ClosePressed", CloseButton, Pressed, 2},
        TStateCase{"CloseDisabledShowsClick", CloseButton, Disabled, 2},
        TStateCase{"PressedWinsOverPointer", CloseButton, {.Pressed = true, .MouseIn = true}, 2},
        TStateCase{"EnterZeroMeansUnset", {3, 0, -1, -1, -1}, Over, 3},
        TStateCase{"AllUnsetIsPlainColor", {-1, -1, -1, -1, -1}, Over, -1},
        TStateCase{"DisabledShowsIndexDisable", {1, 2, 3, 4, -1}, Disabled, 4},
        TStateCase{"DisableZeroFallsBackToButton", {3, 2, 1, 0, -1}, Disabled, 3},
        TStateCase{"DisabledWithoutDisableOrClick", {1, -1, -1, -1, -1}, Disabled, 1},
        TStateCase{"IndexBeyondTheListIsPlainColor", {9, 9, 9, 9, -1}, Pressed, -1}),
    RowName);

TEST_F(ImageListButton, SpaceBarHoldsThePressedPicture) {
    SetIndexes(CloseButton);
    Button->setFocus();
    QTest::keyPress(Button.get(), Qt::Key_Space);
    EXPECT_EQ(Face(), ImageColors[2]);
    // Attached after the key press, so the one click counted below comes from the release.
    QSignalSpy clicked(Button.get(), &QPushButton::clicked);
    QTest::keyRelease(Button.get(), Qt::Key_Space);
    EXPECT_EQ(Face(), ImageColors[0]);
    EXPECT_EQ(clicked.count(), 1);
}

// The leave event alone must bring back image 0; nothing else changes between the two readings.
TEST_F(ImageListButton, LeavingRepaintsTheNormalPicture) {
    SetIndexes(CloseButton);
    Enter();
    EXPECT_EQ(Face(), ImageColors[1]);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(Button.get(), &leave);
    EXPECT_EQ(Face(), ImageColors[0]);
}

struct TMaskCase {
    const char* Name;
    int IndexMask;
    QPoint At;
    bool Presses;
};

class MaskPress : public ImageListButton, public ::testing::WithParamInterface<TMaskCase> {};

// A point on white must produce neither signal: the press itself is refused, not just the click
// that would follow it.
TEST_P(MaskPress, OnlyPointsOffWhiteCount) {
    const TMaskCase& c = GetParam();
    SetIndexes({0, 1, 2, -1, c.IndexMask});
    QSignalSpy pressed(Button.get(), &QPushButton::pressed);
    QSignalSpy clicked(Button.get(), &QPushButton::clicked);
    QTest::mouseClick(Button.get(), Qt::LeftButton, {}, c.At);
    EXPECT_EQ(pressed.count(), c.Presses ? 1 : 0);
    EXPECT_EQ(clicked.count(), c.Presses ? 1 : 0);
}

// The last two rows press where the real mask is white, so they pass only if a negative or unknown
// index means no mask at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskPress,
    ::testing::Values(TMaskCase{"OnWhiteIsOutside", MaskIndex, MaskWhite, false},
                      TMaskCase{"OnBlackIsInside", MaskIndex, MaskBlack, true},
                      // A white image as the mask: a colour, not the mask's white, decides.
                      TMaskCase{"OnColouredImageIsInside", 0, MaskWhite, true},
                      TMaskCase{"NegativeMaskIsWholeFace", -1, MaskWhite, true},
                      TMaskCase{"MaskNamingNoImageIsWholeFace", 9, MaskWhite, true}),
    RowName);

TEST_F(ImageListButton, WithoutImageListEveryPressCounts) {
    SetIndexes({0, 1, 2, -1, MaskIndex});
    Button->SetImageList(nullptr);
    QSignalSpy clicked(Button.get(), &QPushButton::clicked);
    // With the list in place this point would be refused, as the mask index is still set.
    QTest::mouseClick(Button.get(), Qt::LeftButton, {}, MaskWhite);
    EXPECT_EQ(clicked.count(), 1);
}

// With OnDblClick unset, the second press of a double click is treated as an ordinary press.
TEST_F(ImageListButton, DoubleClickWithoutHandlerPressesTwice) {
    SetIndexes({0, 1, 2, -1, MaskIndex});
    QSignalSpy pressed(Button.get(), &QPushButton::pressed);
    DoubleClick(MaskBlack);
    EXPECT_EQ(pressed.count(), 2);
}

// Both presses fall on white, so a second press that skipped the mask would show up as a count of
// 1.
TEST_F(ImageListButton, DoubleClickWithoutHandlerPassesTheMaskAgain) {
    SetIndexes({0, 1, 2, -1, MaskIndex});
    QSignalSpy pressed(Button.get(), &QPushButton::pressed);
    DoubleClick(MaskWhite);
    EXPECT_EQ(pressed.count(), 0);
}

TEST_F(ImageListButton, DoubleClickWithHandlerCallsItInsteadOfASecondPress) {
    int doubleClicks = 0;
    Button->OnDblClick = [&] { ++doubleClicks; };
    QSignalSpy pressed(Button.get(), &QPushButton::pressed);
    QSignalSpy clicked(Button.get(), &QPushButton::clicked);
    DoubleClick(MaskBlack);
    EXPECT_EQ(doubleClicks, 1);
    // The first press and release still give their usual signals. The handler replaces the second
    // press, and the release after it adds no click.
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ImageListButton, RemovedImageListLeavesAnOrdinaryCaptionedButton) {
    SetIndexes(CloseButton);
    EXPECT_EQ(Face(), ImageColors[0]);
    // The list is destroyed while the button still uses it; the button must forget it and hand its
    // face back to Qt.
    Images.reset();
    EXPECT_EQ(Button->ImageList(), nullptr);
    // Qt's own push button: not the face colour, not a picture, and its caption is drawn.
    Button->resize(120, 40);
    const QImage ordinary = Button->grab().toImage();
    QPushButton reference("caption");
    reference.resize(120, 40);
    // Compares every pixel, so the reference needs the same caption and size as the button.
    EXPECT_EQ(ordinary, reference.grab().toImage());
}

// Counts the owner-draw requests.
class TCountingButton : public TqbImageListButton {
public:
    using TqbImageListButton::TqbImageListButton;
    int Draws = 0;

protected:
    // Counts first and then lets the base class draw, so the face can still be checked by colour.
    void DrawButton(const TDrawItemStruct& drawItem) override {
        ++Draws;
        TqbImageListButton::DrawButton(drawItem);
    }
};

TEST_F(ImageListButton, DefaultRoleChangeRepaintsAtOnceAndStaysOwnerDrawn) {
    TCountingButton button;
    button.resize(Side, Side);
    button.SetImageList(Images.get());
    button.SetIndexButton(3);
    button.show();
    // The first paint must be over, or it could be counted as the one caused by SetDefault.
    ASSERT_TRUE(ProcessEventsUntil([&] { return button.Draws > 0; }));
    for (const bool isDefault : {true, false}) {
        // Taken afresh in each round, because the grab at the end of a round may draw as well.
        const int before = button.Draws;
        button.SetDefault(isDefault);
        // No events run in between, so the one new drawing must happen inside SetDefault itself.
        EXPECT_EQ(button.Draws, before + 1) << "default " << isDefault;
        EXPECT_EQ(FromQRgb(button.grab().toImage().pixel(8, 8)), ImageColors[3]);
    }
}

} // namespace
