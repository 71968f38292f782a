/*
 * Tests a frameless dialog whose frame, corners and close button come from one bitmap resource,
 * starting with that picture's own pixels and going on to geometry, window shape, caption colours,
 * closing and dragging. The fixture builds a new dialog for every test, and results are read back
 * from grabbed or rendered pixels, the window mask, the position or the modal result. Tests of
 * focus or position first show the form and wait for the window system. The last test names a
 * missing resource and counts warnings through a process-wide message handler.
 */
#include "controls/forms/GrayDialogPaint.h"
#include "controls/forms/qbGrayDialog.h"
#include "controls/picture_buttons/qbImglstBtn.h"
#include "platform/ui/PaintBox.h"
#include "tests/TestApp.h"

#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A frame pixel of this colour marks a spot outside the window's shape, so the picture itself
// decides how the corners are rounded.
constexpr TColor Key = RGB(26, 8, 51);

// Columns 48 to 53 follow three 16 pixel button pictures (3 * 16 = 48). Their top rows match the
// dialog's top left corner: (51, 0) is key and (52, 0) is not, just as frame pixel (3, 0) is cut
// away and (4, 0) stays.
TEST(GrayDialogSkin, IsAnEightBitPictureWithTheKeyWhereTheFrameNeedsIt) {
    const QImage skin(QStringLiteral(":/BMP_GRAY_DIALOG"));
    ASSERT_FALSE(skin.isNull());
    EXPECT_EQ(skin.size(), QSize(54, 18));
    EXPECT_EQ(skin.format(), QImage::Format_Indexed8);
    EXPECT_EQ(skin.colorCount(), 255);
    const auto at = [&](int x, int y) { return FromQRgb(skin.pixel(x, y)); };
    for (const QPoint p : {QPoint(48, 0), QPoint(51, 0), QPoint(48, 1), QPoint(49, 1),
                           QPoint(48, 2), QPoint(48, 3), QPoint(0, 16), QPoint(47, 17)})
        EXPECT_EQ(at(p.x(), p.y()), Key) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(52, 0), QPoint(50, 1), QPoint(49, 2), QPoint(48, 5),
                           QPoint(52, 14), QPoint(48, 17)})
        EXPECT_NE(at(p.x(), p.y()), Key) << p.x() << "," << p.y();
    EXPECT_EQ(at(53, 0), RGB(144, 165, 226));
    EXPECT_EQ(at(53, 15), RGB(126, 144, 217));
    EXPECT_EQ(at(53, 17), RGB(79, 90, 195));
}

class GrayDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the form, since Qt cannot build a widget without an application object.
        TestApp();
        Form = std::make_unique<TfrmQbGrayDialog>();
    }
    // The caption text's colour: the brightest or the grey pixels of the strip.
    int CaptionPixels(TColor color) {
        // grab() renders the strip on request, so the count also works on a form that was never
        // shown.
        const QImage strip = Form->imgCaption->grab().toImage();
        int n = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                n += FromQRgb(strip.pixel(x, y)) == color;
        // Only exact matches count, so blended pixels at the glyph edges are left out. Compare the
        // result with zero or another count, not with a fixed number.
        return n;
    }
    std::unique_ptr<TfrmQbGrayDialog> Form;
};

// The outer size is the client size plus 3 on both sides: 378 + 6 = 384 and 238 + 6 = 244. The
// close button keeps 2 pixels free at the right: 360 + 16 = 376 of 378, and after the resize 482 +
// 16 = 498 of 500.
TEST_F(GrayDialog, FrameIsThreePixelsAroundTheClientArea) {
    EXPECT_EQ(Form->size(), QSize(384, 244));
    EXPECT_EQ(Form->Client()->geometry(), QRect(3, 3, 378, 238));
    EXPECT_TRUE(Form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Form->imgCaption->geometry(), QRect(0, 0, 378, 20));
    EXPECT_EQ(Form->btnClose->geometry(), QRect(360, 0, 16, 16));
    Form->SetClientSize(500, 300);
    EXPECT_EQ(Form->size(), QSize(506, 306));
    EXPECT_EQ(Form->btnClose->geometry(), QRect(482, 0, 16, 16));
    EXPECT_EQ(Form->imgCaption->width(), 500);
}

TEST_F(GrayDialog, CloseButtonShowsTheSkinsThreePictures) {
    ASSERT_NE(Form->btnClose->ImageList(), nullptr);
    EXPECT_EQ(Form->btnClose->IndexButton(), 0);
    EXPECT_EQ(Form->btnClose->IndexEnter(), 1);
    EXPECT_EQ(Form->btnClose->IndexClick(), 2);
    EXPECT_EQ(Form->btnClose->IndexDisable(), -1);
    EXPECT_EQ(Form->btnClose->IndexMask(), -1);
    const QImage skin(QStringLiteral(":/BMP_GRAY_DIALOG"));
    const QImage face = Form->btnClose->grab().toImage();
    // The idle picture starts at the skin's left edge, so button and skin coordinates agree
    // without an offset.
    EXPECT_EQ(face.pixel(8, 8), skin.pixel(8, 8));
    EXPECT_EQ(face.pixel(1, 7), skin.pixel(1, 7));
}

TEST_F(GrayDialog, KeyColouredFramePixelsAreOutsideTheWindowsShape) {
    const QRegion shape = Form->mask();
    const int w = Form->width();
    const int h = Form->height();
    for (const QPoint p : {QPoint(0, 0), QPoint(3, 0), QPoint(0, 3), QPoint(w - 1, 0),
                           QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
        EXPECT_EQ(Form->FramePicture().Canvas().Pixel(p.x(), p.y()), Key);
        EXPECT_FALSE(shape.contains(p)) << p.x() << "," << p.y();
    }
    for (const QPoint p : {QPoint(4, 0), QPoint(1, 3), QPoint(0, 4), QPoint(w / 2, 0),
                           QPoint(w / 2, h / 2), QPoint(w - 1, h / 2), QPoint(w - 5, h - 1)})
        EXPECT_TRUE(shape.contains(p)) << p.x() << "," << p.y();
    Form->SetClientSize(500, 300);
    EXPECT_FALSE(Form->mask().contains(QPoint(505, 305)));
    // This point lies beyond the old width of 384, so it is inside the mask only if the resize
    // rebuilt the shape.
    EXPECT_TRUE(Form->mask().contains(QPoint(505, 150)));
}

// What the window puts on its surface, before any mask cuts it: where the compositor blends,
// the rounded corners are transparent, so they show the desktop and not the key colour.
TEST_F(GrayDialog, CornersAreTransparentWhereTheWindowSystemComposites) {
    Form->UseWindowSystem({.Composites = true});
    EXPECT_TRUE(Form->testAttribute(Qt::WA_TranslucentBackground));
    // Starts fully transparent, so an alpha of 0 afterwards means that nothing opaque was painted
    // there.
    QImage surface(Form->size(), QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    // IgnoreMask matters: with the mask applied, the corners would stay transparent even if the
    // key colour had been painted on them.
    Form->render(&surface, QPoint(), QRegion(),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    const int w = Form->width();
    const int h = Form->height();
    for (const QPoint p : {QPoint(0, 0), QPoint(3, 0), QPoint(0, 3), QPoint(w - 1, 0),
                           QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(qAlpha(surface.pixel(p)), 0) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(4, 0), QPoint(0, 4), QPoint(w / 2, h - 1), QPoint(w / 2, h / 2)})
        EXPECT_EQ(qAlpha(surface.pixel(p)), 255) << p.x() << "," << p.y();
}

TEST_F(GrayDialog, FontIsTheDesktopsTooltipFont) {
    const QFont saved = QToolTip::font();
    QToolTip::setFont(QFont(QStringLiteral("DejaVu Serif"), 11));
    // A second form is needed because the fixture's was built before the font changed. The tooltip
    // font is shared by the whole process, so it is restored before any check can fail.
    TfrmQbGrayDialog form;
    QToolTip::setFont(saved);
    EXPECT_EQ(form.FontSpec().Name, "DejaVu Serif");
    // 11 points at 96 dots per inch are 11 * 96 / 72 = 14.67, rounded to 15 pixels; the minus sign
    // marks a character height, as in Windows font descriptions.
    EXPECT_EQ(form.FontSpec().Height, -15);
    EXPECT_EQ(form.font().family(), form.Client()->font().family());
}

TEST_F(GrayDialog, ActivationSwitchesTheCaptionColour) {
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), 5000));
    EXPECT_TRUE(Form->CaptionActive());
    EXPECT_GT(CaptionPixels(CaptionActiveColor), 0);
    EXPECT_EQ(CaptionPixels(CaptionInactiveColor), 0);
    // A second window takes the activation away, which is what turns the form's caption inactive.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 5000));
    EXPECT_FALSE(Form->CaptionActive());
    EXPECT_GT(CaptionPixels(CaptionInactiveColor), 0);
    EXPECT_EQ(CaptionPixels(CaptionActiveColor), 0);
}

TEST_F(GrayDialog, CaptionChangeRepaintsTheStrip) {
    // Sets the active colour directly, so the test needs no real window activation.
    Form->SetCaptionActive(true);
    const int shortCaption = CaptionPixels(CaptionActiveColor);
    Form->setWindowTitle(QStringLiteral("A much longer caption than before"));
    EXPECT_GT(CaptionPixels(CaptionActiveColor), shortCaption);
}

// Takes the focus and counts the key presses that reach it.
class TKeyTarget : public QWidget {
public:
    explicit TKeyTarget(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    int Presses = 0;

protected:
    // Not calling the base class leaves the event accepted, so it does not travel on to the
    // parent. The form therefore has to see Escape before the focused child does.
    void keyPressEvent(QKeyEvent*) override { ++Presses; }
};

TEST_F(GrayDialog, EscapeSetsCancelAndLeavesAModelessFormOpen) {
    auto* target = new TKeyTarget(Form->Client());
    target->setGeometry(10, 30, 50, 20);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), 5000));
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(target->Presses, 1) << "the form saw the key first but did not consume it";
}

TEST_F(GrayDialog, EscapeEndsAModalRun) {
    // ShowModal blocks until the dialog ends, so the key press is queued first and runs once the
    // modal event loop is turning.
    QTimer::singleShot(0, Form.get(), [this] { QTest::keyClick(Form.get(), Qt::Key_Escape); });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(GrayDialog, CloseButtonEndsAModalRun) {
    QTimer::singleShot(0, Form.get(), [this] { Form->btnClose->click(); });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    EXPECT_FALSE(Form->isVisible());
}

// Unlike Escape, which leaves a modeless form visible, the button also hides it; both set
// mrCancel.
TEST_F(GrayDialog, CloseButtonClosesAModelessForm) {
    Form->show();
    Form->btnClose->click();
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    EXPECT_FALSE(Form->isVisible());
}

class CaptionDrag : public GrayDialog, public ::testing::WithParamInterface<Qt::MouseButton> {};

TEST_P(CaptionDrag, AnyButtonMovesTheWindowByTheDrag) {
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get(), 5000));
    const QPoint start = Form->pos();
    QTest::mousePress(Form->imgCaption, GetParam(), {}, QPoint(50, 10));
    QTest::mouseMove(Form->imgCaption, QPoint(80, 30));
    // Positions are relative to the strip, which has moved with the window by now. (50, 10) is
    // thus the same screen point as (80, 30) was before the move, and the release adds no travel.
    QTest::mouseRelease(Form->imgCaption, GetParam(), {}, QPoint(50, 10));
    EXPECT_EQ(Form->pos(), start + QPoint(30, 20));
}

INSTANTIATE_TEST_SUITE_P(Buttons, CaptionDrag,
                         ::testing::Values(Qt::LeftButton, Qt::RightButton, Qt::MiddleButton),
                         [](const auto& info) {
                             return info.param == Qt::LeftButton    ? "Left"
                                    : info.param == Qt::RightButton ? "Right"
                                                                    : "Middle";
                         });

// Under a window manager that places the window itself Qt's idea of the window's position can
// be stale (openbox leaves it at 0,0): the drag starts from where the press says the window is,
// the pointer's place on the screen less its place in the window.
TEST_F(GrayDialog, DragStartsFromWhereThePressSaysTheWindowIs) {
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get(), 5000));
    const QPoint corner(311, 207); // not where Qt placed it
    ASSERT_NE(Form->pos(), corner);
    const QPoint inCaption(50, 10);
    // mapTo includes the strip's offset within the window, so subtracting the pointer's place in
    // the window from this point gives back the corner.
    const QPoint onScreen = corner + Form->imgCaption->mapTo(Form.get(), inCaption);
    const QPoint travel(40, 30);
    // The events are built by hand because QTest derives screen positions from where Qt believes
    // the window is, and this test needs the two to disagree.
    QMouseEvent press(QEvent::MouseButtonPress, inCaption, onScreen, Qt::LeftButton, Qt::LeftButton,
                      {});
    QMouseEvent move(QEvent::MouseMove, inCaption + travel, onScreen + travel, Qt::NoButton,
                     Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, inCaption + travel, onScreen + travel,
                        Qt::LeftButton, Qt::NoButton, {});
    // sendEvent delivers at once, so the events can live on the stack and arrive in the order
    // press, move, release.
    for (QMouseEvent* event : {&press, &move, &release})
        QCoreApplication::sendEvent(Form->imgCaption, event);
    EXPECT_EQ(Form->pos(), corner + travel) << Form->pos().x() << "," << Form->pos().y();
}

// A global, because a Qt message handler is a plain function with no context argument.
int Warnings = 0;
// The platform plugin has warnings of its own; only those naming the skin count.
void CountWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    Warnings += type == QtWarningMsg && text.contains(QStringLiteral("NO_SUCH_SKIN"));
}

TEST(GrayDialogWithoutSkin, PaintsNoFrameNorStripAndReportsOnce) {
    TestApp();
    Warnings = 0;
    // Installed before the form is built, so a warning from the constructor is counted too.
    const QtMessageHandler previous = qInstallMessageHandler(CountWarnings);
    {
        // The inner block destroys the form while the handler is still in place. The calls inside
        // it change caption, colour and size, and none may report the missing skin a second time.
        TfrmQbGrayDialog form(nullptr, QStringLiteral("NO_SUCH_SKIN"));
        form.show();
        form.setWindowTitle(QStringLiteral("another caption"));
        form.SetCaptionActive(true);
        form.SetClientSize(200, 100);
        EXPECT_FALSE(form.grab().isNull());
        EXPECT_FALSE(form.SkinLoaded());
        EXPECT_EQ(form.btnClose->ImageList(), nullptr);
        // In Qt an empty mask means that none is set, so the window stays a full rectangle.
        EXPECT_TRUE(form.mask().isEmpty());
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(Warnings, 1);
}

} // namespace
