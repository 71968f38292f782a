/*
 * Pins down how the window looks and where things are: bounds and parents of its controls, texts,
 * fonts, colours, tab order, and the mapping between hosts and grid cells. Tables of cases hold
 * functions or member pointers that find a control in the window, because the tables are built
 * before a window exists. Further tests cover the header link, the two close buttons and the
 * console lines that grid clicks and arrow keys produce. The link's click test builds its own
 * window with a hand-made system, while the others use the fixture's. Many checks run on a window
 * that is not shown; those that depend on the pointer show it first.
 */
#include "CheckIPsFixture.h"

#include "controls/console/qbCrtPanel.h"
#include "controls/gradient/qbGradiClrs.h"
#include "controls/panels/qbFlat.h"
#include "controls/picture_buttons/qbImglstBtn.h"
#include "platform/draw/ImageList.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/StringGrid.h"
#include "tests/RowName.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolTip>

#include <functional>

namespace {

// Bounds are relative to the parent widget, so a case must name the right parent for its numbers
// to mean anything.
struct TPlace {
    const char* Name;
    std::function<QWidget*(TfrmCheckIPs&)> Component;
    QWidget* (*Parent)(TfrmCheckIPs&);
    QRect Bounds;
};

// The area inside the window's 3-pixel frame; position (0, 0) in it is (3, 3) in the window.
QWidget* TheClientArea(TfrmCheckIPs& w) {
    return w.Client();
}
QWidget* TheHeader(TfrmCheckIPs& w) {
    return w.Panel1;
}

class Layout : public CheckIPsFixture, public ::testing::WithParamInterface<TPlace> {};

TEST_P(Layout, ComponentSitsWhereTheFormPutsIt) {
    const TPlace& p = GetParam();
    QWidget* component = p.Component(*Window);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->parentWidget(), p.Parent(*Window));
    EXPECT_EQ(component->geometry(), p.Bounds);
}

// Makes a function that returns the named member. The return type is spelled out because the
// members are pointers to different widget classes, which must convert to QWidget*.
#define COMPONENT(name) [](TfrmCheckIPs& w) -> QWidget* { return w.name; }

// The client area is filled from top to bottom without gaps: the caption ends at 20, the header at
// 20 + 61 = 81, the console at 81 + 90 = 171 and the grid at 171 + 562 = 733. Changing one height
// means moving whatever lies below it.
INSTANTIATE_TEST_SUITE_P(
    Form, Layout,
    ::testing::Values(
        TPlace{"imgCaption", COMPONENT(imgCaption), TheClientArea, QRect(0, 0, 916, 20)},
        TPlace{"btnClose", COMPONENT(btnClose), TheClientArea, QRect(898, 0, 16, 16)},
        TPlace{"Panel1", COMPONENT(Panel1), TheClientArea, QRect(0, 20, 916, 61)},
        TPlace{"crt", COMPONENT(crt), TheClientArea, QRect(0, 81, 916, 90)},
        TPlace{"grd", COMPONENT(grd), TheClientArea, QRect(0, 171, 916, 562)},
        TPlace{"Image1", COMPONENT(Image1), TheHeader, QRect(11, 7, 32, 32)},
        TPlace{"Label1", COMPONENT(Label1), TheHeader, QRect(52, 5, 64, 13)},
        TPlace{"Bevel1", COMPONENT(Bevel1), TheHeader, QRect(52, 20, 764, 3)},
        TPlace{"Label2", COMPONENT(Label2), TheHeader, QRect(53, 26, 404, 13)},
        TPlace{"Label3", COMPONENT(Label3), TheHeader, QRect(53, 41, 283, 13)},
        TPlace{"Label4", COMPONENT(Label4), TheHeader, QRect(596, 32, 37, 13)},
        TPlace{"pnlTarnwick", COMPONENT(pnlTarnwick), TheHeader, QRect(598, 5, 134, 15)},
        TPlace{"edtIP", COMPONENT(edtIP), TheHeader, QRect(636, 30, 111, 21)},
        TPlace{"btnSearch", COMPONENT(btnSearch), TheHeader, QRect(756, 9, 106, 43)},
        TPlace{"qbGradiButton1", COMPONENT(qbGradiButton1), TheHeader, QRect(865, 9, 46, 43)}),
    RowName);

TEST_F(CheckIPsFixture, WindowAndHeaderTexts) {
    // The client area of 916 by 733 plus 3 pixels of frame on each side gives 922 by 739.
    EXPECT_EQ(Window->size(), QSize(922, 739));
    EXPECT_EQ(Window->Client()->geometry(), QRect(3, 3, 916, 733));
    EXPECT_TRUE(Window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Window->btnSearch->text(), "검색 시작");
    EXPECT_EQ(Window->qbGradiButton1->text(), "");
    EXPECT_EQ(Window->Label1->text(), "IP Scanner");
    EXPECT_EQ(Window->Label2->text(),
              "로컬 네트워크에서 사용 중인 IP와 사용 가능한 IP 에 대한 자료를 출력합니다.");
    EXPECT_EQ(Window->Label3->text(), "로컬 IP 를 확인하시고, [검색 시작] 버튼을 클릭하세요.");
    EXPECT_EQ(Window->Label4->text(), "로컬 IP");
    EXPECT_EQ(Window->Image1->pixmap().size(), QSize(32, 32));
    EXPECT_FALSE(Window->windowIcon().isNull());
    EXPECT_EQ(QGuiApplication::desktopFileName(), "lumvex");
    EXPECT_TRUE(Window->Label1->font().bold());
    EXPECT_EQ(Window->Bevel1->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(Window->edtIP->text(), Local);
    EXPECT_EQ(Window->crt->Color(), clBlack);
    EXPECT_EQ(Window->crt->Font().Name, "굴림체");
    EXPECT_EQ(Window->crt->Font().Size(), 9);
    // Fifteen columns by 17 rows make 255 cells: hosts 1 to 254 and a last cell for 255.
    EXPECT_EQ(Window->grd->ColCount(), 15);
    EXPECT_EQ(Window->grd->RowCount(), 17);
    EXPECT_EQ(Window->grd->Font().Name, "MS Sans Serif");
    EXPECT_EQ(Window->grd->Font().Size(), 8);
}

// A clipped text is a fault of the face substitution: every label is measured in the font that
// draws it (the link's text is a build setting, measured by the start-up's tests).
TEST_F(CheckIPsFixture, HeaderTextsFitTheirComponents) {
    for (QLabel* label : {Window->Label1, Window->Label2, Window->Label3, Window->Label4})
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
            << label->text().toStdString();
}

// A full stop drawn in a font at a device pixel ratio: the grey of its pixels, row by row, from
// its first inked row down to the baseline's row and below.
std::vector<std::vector<int>> FullStopRows(const QFont& font, qreal ratio) {
    // Draws the dot into a picture and returns the grey values of the rows that hold ink. The
    // first pass finds the leftmost and rightmost inked columns, the second cuts each row to that
    // span, so the rows have equal length and can be compared column by column.
    const QFontMetrics metrics(font);
    // The side is twice the font's height, in device pixels: a height of 13 gives 26 by 26 at
    // ratio 1 and 52 by 52 at ratio 2.
    QImage image(QSize(metrics.height() * 2, metrics.height() * 2) * ratio, QImage::Format_RGB32);
    // Set before the painter is opened, so that drawing uses logical coordinates and the glyph is
    // rendered at the full resolution of the ratio.
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, and white is what the scans below take for no ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(metrics.height() / 2, metrics.height()), QStringLiteral("."));
    painter.end();
    std::vector<std::vector<int>> rows;
    // These start out crossed. If nothing is drawn they stay so, the column loop below does not
    // run and the result is empty.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 255) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    for (int y = 0; y < image.height(); ++y) {
        std::vector<int> row;
        bool inked = false;
        for (int x = left; x <= right; ++x) {
            row.push_back(qGray(image.pixel(x, y)));
            inked = inked || row.back() < 255;
        }
        if (inked)
            rows.push_back(row);
    }
    return rows;
}

// In the tooltips' font a full stop is a dot, not a comma: whole rows of the same grey (within
// a sixteenth), no taller than wide, with no lighter tail, at the window's scales of one and two.
TEST_F(CheckIPsFixture, TooltipsDrawAFullStopAsADot) {
    for (const qreal ratio : {1.0, 2.0}) {
        const auto rows = FullStopRows(QToolTip::font(), ratio);
        // The checks below use the first row, so an empty result has to stop the test here.
        ASSERT_FALSE(rows.empty());
        EXPECT_LE(rows.size(), rows.front().size()) << "ratio " << ratio;
        // Each row is held against the first. The tail of a comma leaves white in columns that are
        // dark at the top, which shows up as a large difference.
        for (std::size_t y = 0; y < rows.size(); ++y)
            for (std::size_t x = 0; x < rows[y].size(); ++x)
                EXPECT_LE(std::abs(rows[y][x] - rows.front()[x]), 16)
                    << "ratio " << ratio << ", row " << y << ", column " << x;
    }
}

TEST_F(CheckIPsFixture, HeaderLinkIsAFlatPanelInGrayArial) {
    TqbFlat* link = Window->pnlTarnwick;
    EXPECT_EQ(link->Border(), 0u);
    EXPECT_EQ(link->Alignment(), taLeftJustify);
    EXPECT_EQ(link->CapX(), -1);
    EXPECT_EQ(link->FillColor(), fcBrightest);
    EXPECT_EQ(link->Color(), RGB(239, 239, 231));
    EXPECT_EQ(link->Font().Name, "Arial");
    EXPECT_EQ(link->Font().Size(), 8);
    EXPECT_TRUE(link->Font().Style.Bold);
    EXPECT_EQ(link->Font().Color, clGray);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    // Tab reaches it; a click opens the page without taking the focus.
    EXPECT_EQ(link->focusPolicy(), Qt::TabFocus);
}

TEST_F(CheckIPsFixture, HeaderLinkTurnsBlackUnderThePointer) {
    // Reads the colour anew at each call, so the waits below see it change.
    const auto ink = [this] { return Window->pnlTarnwick->Font().Color; };
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    EXPECT_EQ(ink(), clGray);
    QTest::mouseMove(Window->pnlTarnwick, QPoint(5, 5));
    EXPECT_TRUE(ProcessEventsUntil([&] { return ink() == clBlack; }));
    // This point is in the grid, far below the header, so the pointer has left the link.
    QTest::mouseMove(Window.get(), QPoint(5, 700));
    EXPECT_TRUE(ProcessEventsUntil([&] { return ink() == clGray; }));
}

// How the opener answers: it opened the page, it could not start, or it started and failed
// later (xdg-open without a browser).
enum class TOpenerAnswer { Opens, Refuses, FailsLater };

struct THomePageCase {
    const char* Name;
    TOpenerAnswer Answer;
    TConsoleScript Console;
};

class HeaderLink : public CheckIPsFixture, public ::testing::WithParamInterface<THomePageCase> {};

// Plays the opener with a hook that counts its calls and returns whether it could start. An
// immediate refusal and a later failure must lead to the same red line, and neither may move the
// window out of Idle.
TEST_P(HeaderLink, ClickOpensTheHomePageOrSaysItCannot) {
    int opened = 0;
    TCheckIPsSystem system;
    system.LocalAddress = [] { return std::optional<std::string>(Local); };
    system.HomePageText = "Lumvex help";
    system.HomePageAddress = "file:///nowhere/index.html";
    std::function<void()> failedLater;
    system.OpenHomePage = [&](std::function<void()> failed) {
        ++opened;
        // The callback is kept and called after the click has returned, which imitates an opener
        // that starts and then fails.
        failedLater = std::move(failed);
        return GetParam().Answer != TOpenerAnswer::Refuses;
    };
    Window = std::make_unique<TfrmCheckIPs>(system);
    EXPECT_EQ(Window->pnlTarnwick->Caption(), "Lumvex help");
    Window->show();
    QTest::mouseClick(Window->pnlTarnwick, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(opened, 1);
    // The window has to pass a failure callback in each case, even when the opener then refuses.
    ASSERT_TRUE(failedLater);
    // In the other two cases the callback stays unused, so the refusal's line must come from the
    // return value alone.
    if (GetParam().Answer == TOpenerAnswer::FailsLater)
        failedLater();
    EXPECT_TRUE(ConsoleShows(GetParam().Console));
    EXPECT_EQ(Window->State(), TCheckIPsState::Idle);
}

INSTANTIATE_TEST_SUITE_P(
    Openers, HeaderLink,
    ::testing::Values(
        THomePageCase{"Opened", TOpenerAnswer::Opens, {}},
        THomePageCase{"CannotBeOpened",
                      TOpenerAnswer::Refuses,
                      {Line(clRed, "도움말 페이지를 열 수 없습니다: file:///nowhere/index.html")}},
        THomePageCase{"OpenerFailsOnceStarted",
                      TOpenerAnswer::FailsLater,
                      {Line(clRed, "도움말 페이지를 열 수 없습니다: file:///nowhere/index.html")}}),
    RowName);

struct TGradiButtonSettings {
    const char* Name;
    // A member pointer names the button without needing a window; the test applies it to the
    // window the fixture has made.
    TqbGradiButton* TfrmCheckIPs::*Button;
    const char* Caption;
    int CapX, CapY, IconX, IconY, ImageIndex;
};

class GradiButtons : public CheckIPsFixture,
                     public ::testing::WithParamInterface<TGradiButtonSettings> {};

TEST_P(GradiButtons, HaveTheirSettingsAndShareColoursAndPictures) {
    const TGradiButtonSettings& c = GetParam();
    const TqbGradiButton* button = (*Window).*c.Button;
    EXPECT_EQ(button->text(), QString::fromUtf8(c.Caption));
    EXPECT_EQ(button->CapX(), c.CapX);
    EXPECT_EQ(button->CapY(), c.CapY);
    EXPECT_EQ(button->IconX(), c.IconX);
    EXPECT_EQ(button->IconY(), c.IconY);
    EXPECT_EQ(button->ImageIndex(), c.ImageIndex);
    // Pointers are compared, so both buttons must use the very same colour set and image list, not
    // equal copies.
    EXPECT_EQ(button->Colors(), Window->qbGradiColors2);
    EXPECT_EQ(button->Images(), Window->ImageList1);
    EXPECT_EQ(button->Owner(), Window.get());
}

INSTANTIATE_TEST_SUITE_P(
    Header, GradiButtons,
    ::testing::Values(
        TGradiButtonSettings{"btnSearch", &TfrmCheckIPs::btnSearch, "검색 시작", 46, 17, 8, 6, 0},
        TGradiButtonSettings{"qbGradiButton1", &TfrmCheckIPs::qbGradiButton1, "", 46, 19, 7, 6, 1}),
    RowName);

TEST_F(CheckIPsFixture, SharedColourSetHasTheWindowsValues) {
    const TqbGradiColors& c = *Window->qbGradiColors2;
    const std::pair<TColor, TColor> values[] = {
        {c.clrBegin(), 16777215},      {c.clrEnd(), 16185078},      {c.clrMouseInBegin(), 15661053},
        {c.clrMouseInEnd(), 14085114}, {c.clrOutBright(), 0},       {c.clrOutShadow(), 0},
        {c.clrOutBorder(), 0},         {c.clrSelected(), 4539717},  {c.clrThick(), 16775150},
        {c.clrMarkFace(), 4539717},    {c.clrMarkBorder(), 30186},  {c.clrText(), 0},
        {c.clrDisaText(), 12696243},   {c.clrSelcText(), 16777215}, {c.clrDisabled(), 6381921},
    };
    // A failure prints the zero-based place in the list above; "colour 10", for example, is
    // clrMarkBorder.
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(values[i].first, values[i].second) << "colour " << i;
    EXPECT_EQ(Window->ImageList1->Count(), 2);
    EXPECT_EQ(Window->ImageList1->Width(), 32);
}

// The control that the Tab key moves to: the next one in the chain that takes focus by Tab.
// As Tab goes: past what takes no focus by Tab and what is hidden.
QWidget* NextByTab(QWidget* from) {
    // Follows Qt's focus chain, which is a ring. The loop also stops when it is back at its start,
    // so a widget with no other Tab stop gets itself as the result.
    QWidget* next = from->nextInFocusChain();
    // isHidden is true for widgets hidden explicitly, not for children of a window that has yet to
    // be shown. isVisible would reject the whole chain in a test that does not show the window.
    while (next != from && (!(next->focusPolicy() & Qt::TabFocus) || next->isHidden()))
        next = next->nextInFocusChain();
    return next;
}

TEST_F(CheckIPsFixture, TabGoesFromGridToSearchAddressLinkAndClose) {
    EXPECT_EQ(NextByTab(Window->grd), Window->btnSearch);
    EXPECT_EQ(NextByTab(Window->btnSearch), Window->edtIP);
    EXPECT_EQ(NextByTab(Window->edtIP), Window->pnlTarnwick);
    EXPECT_EQ(NextByTab(Window->pnlTarnwick), Window->qbGradiButton1);
}

struct TCloseCase {
    const char* Name;
    QPushButton* (*Button)(TfrmCheckIPs&);
};

class CloseButtons : public CheckIPsFixture, public ::testing::WithParamInterface<TCloseCase> {};

// The state is read after the click, so closing must leave the window object alive.
TEST_P(CloseButtons, CloseTheWindow) {
    Window->show();
    QTest::mouseClick(GetParam().Button(*Window), Qt::LeftButton);
    EXPECT_EQ(Window->State(), TCheckIPsState::Closed);
    EXPECT_FALSE(Window->isVisible());
}

// The two buttons are of different classes; the written return type converts both to QPushButton*.
INSTANTIATE_TEST_SUITE_P(
    Header, CloseButtons,
    ::testing::Values(TCloseCase{"btnClose",
                                 [](TfrmCheckIPs& w) -> QPushButton* { return w.btnClose; }},
                      TCloseCase{"qbGradiButton1",
                                 [](TfrmCheckIPs& w) -> QPushButton* { return w.qbGradiButton1; }}),
    RowName);

// One host with the column, row and pixel rectangle it must have. Rect is in the grid's own
// coordinates.
struct THostCell {
    const char* Name;
    int Host;
    int Col;
    int Row;
    TRect Rect;
};

class HostCell : public CheckIPsFixture, public ::testing::WithParamInterface<THostCell> {};

// Hosts fill the window's grid row by row, fifteen to a row; the point under the pointer
// finds the host back.
TEST_P(HostCell, HostLivesInItsCell) {
    const THostCell& c = GetParam();
    EXPECT_EQ(TResultCells::ColOf(c.Host), c.Col);
    EXPECT_EQ(TResultCells::RowOf(c.Host), c.Row);
    EXPECT_EQ(Window->grd->CellRect(c.Col, c.Row), c.Rect);
    // Set to values that no cell has, so a MouseToCell that reports success without filling them
    // in is noticed.
    int col = -1;
    int row = -1;
    // The point lies near the cell's lower left corner, one pixel in from the left and one above
    // Bottom, to test the edge of the cell rather than its middle.
    ASSERT_TRUE(Window->grd->MouseToCell(c.Rect.Left + 1, c.Rect.Bottom - 1, col, row));
    EXPECT_EQ(TResultCells::HostAt(col, row), c.Host);
}

// Cells are 60 by 32 pixels with one pixel between them, so columns repeat every 61 pixels and
// rows every 33. Host 254 is at column 253 % 15 = 13 and row 253 / 15 = 16, hence left 13 * 61 =
// 793 and top 16 * 33 = 528.
INSTANTIATE_TEST_SUITE_P(
    Hosts, HostCell,
    ::testing::Values(THostCell{"First", 1, 0, 0, Rect(0, 0, 60, 32)},
                      THostCell{"EndOfTheFirstRow", 15, 14, 0, Rect(854, 0, 914, 32)},
                      THostCell{"StartOfTheSecondRow", 16, 0, 1, Rect(0, 33, 60, 65)},
                      THostCell{"Last", 254, 13, 16, Rect(793, 528, 853, 560)},
                      THostCell{"BroadcastCell", 255, 14, 16, Rect(854, 528, 914, 560)}),
    RowName);

// Clicks and keyboard moves on the real grid report on the console.
class GridReport : public CheckIPsFixture {
protected:
    void Key(Qt::Key key) { QTest::keyClick(Window->grd, key); }
};

// Without a scan there is no network to complete the address, so the bare number is reported. Cell
// 255 is reported as no target at all, even at this stage.
TEST_F(GridReport, BeforeTheFirstScanTheNumberFollowsIP) {
    ClickHost(17);
    ClickHost(255);
    EXPECT_TRUE(ConsoleShows(
        {Colored(clSilver, "IP:17 >>>> "),
         PlainLine("  아직 체크하지 못했습니다. [검색 시작] 버튼을 클릭하여 주십시오."),
         Colored(clSilver, "IP:255 >>>> "), PlainLine("  검색 대상이 아닙니다.")}));
}

// The path is 17, then 18 to its right, then 3, which is one row of fifteen up. The report names
// the cell moved to, and the last key adds nothing. The lines of the scan itself stay in front of
// the reports.
TEST_F(GridReport, AfterAScanClicksAndKeysReportTheCells) {
    Scan();
    ClickHost(17);
    Key(Qt::Key_Right);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up); // already in the top row: no move, no report
    EXPECT_TRUE(ConsoleShows(
        NamingLines() +
        TConsoleScript{
            Colored(clSilver, "IP:192.0.2.17 >>>> "), Colored(clYellow, " printer,17.test"),
            Line(clSilver, " 이(가) 사용 중입니다."), Colored(clSilver, "IP:192.0.2.18 >>>> "),
            Line(clLime, " 사용 가능한 IP 입니다."), Colored(clSilver, "IP:192.0.2.3 >>>> "),
            Colored(clYellow, " three.test"), Line(clSilver, " 이(가) 사용 중입니다.")}));
}

} // namespace
