#include "controls/console/qbCrtPanel.h"

#include "ConsoleReference.h"
#include "tests/RowName.h"

#include <QAccessible>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

class CrtPanelTest : public ::testing::Test {
protected:
    CrtPanelTest() {
        TestApp();
        Panel = std::make_unique<TqbCrtPanel>();
        SetUpConsole(*Panel, 916, 90);
        Panel->SetBounds(0, 0, WidthForColumns(*Panel, 10), Rows * Panel->LineHeight() + 4);
    }
    // Writes "line 0" .. "line n-1", one per row, and leaves the cursor on the next row.
    void Lines(int n) {
        for (int i = 0; i < n; ++i)
            Panel->WriteLn(QStringLiteral("line %1").arg(i));
    }
    // Lines `first`.. on rows 0.. after scrolling. Nothing of the line scrolled out last shows
    // in the top margin.
    static void ShowLines(TReferencePicture& ref, int first, int count) {
        for (int i = 0; i < count; ++i)
            ref.Text(0, i, QStringLiteral("line %1").arg(first + i));
    }
    // A turn of the wheel over the panel, in eighths of a degree (a notch is 120).
    void Wheel(int angle) {
        const QPointF at(5, 5);
        QWheelEvent event(at, Panel->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Panel.get(), &event);
    }
    static constexpr int Rows = 4;
    std::unique_ptr<TqbCrtPanel> Panel;
};

TEST_F(CrtPanelTest, NegativeCursorRowStoresZero) {
    Panel->SetCursorY(-3);
    EXPECT_EQ(Panel->CursorY(), 0);
}

TEST_F(CrtPanelTest, CursorRowEqualToTheRowCountScrollsOnce) {
    Lines(2);
    Panel->SetCursorY(Rows);
    EXPECT_EQ(Panel->CursorY(), Rows - 1);
    TReferencePicture ref(*Panel);
    ShowLines(ref, 1, 1);
    EXPECT_TRUE(ShowsPicture(*Panel, ref));
}

TEST_F(CrtPanelTest, CursorRowBeyondTheLastIsKeptUntilTheNextWrite) {
    Lines(Rows);                 // scrolled once: lines 1..3 above an empty last row
    Panel->SetCursorY(Rows + 1); // k = 1
    EXPECT_EQ(Panel->CursorY(), Rows + 1);
    Panel->Write(QStringLiteral("z")); // scrolls k + 1 = 2 times, then writes on the last row
    EXPECT_EQ(Panel->CursorY(), Rows - 1);
    TReferencePicture ref(*Panel);
    ShowLines(ref, 3, 1);
    ref.Text(0, Rows - 1, QStringLiteral("z"));
    EXPECT_TRUE(ShowsPicture(*Panel, ref));
}

TEST_F(CrtPanelTest, CursorRowFarBeyondTheLastErasesTheWholePictureAtOnce) {
    Lines(3);
    Panel->SetCursorY(INT_MAX / 2);
    Panel->Write(QStringLiteral("z"));
    EXPECT_EQ(Panel->CursorY(), Rows - 1);
    TReferencePicture ref(*Panel);
    ref.Text(0, Rows - 1, QStringLiteral("z"));
    EXPECT_TRUE(ShowsPicture(*Panel, ref));
}

TEST_F(CrtPanelTest, ManyLinesKeepTheLastRowsVisibleAboveAnEmptyLastRow) {
    for (int n = Rows; n <= Rows + 3; ++n) {
        Panel->Clear();
        Lines(n);
        TReferencePicture ref(*Panel);
        ShowLines(ref, n - (Rows - 1), Rows - 1);
        EXPECT_TRUE(ShowsPicture(*Panel, ref)) << n << " lines";
        EXPECT_EQ(Panel->CursorX(), 0);
        EXPECT_EQ(Panel->CursorY(), Rows - 1);
    }
}

TEST_F(CrtPanelTest, WriteLnOnTheLastRowScrollsOnceAtTheLineBreak) {
    Lines(Rows - 1);
    ASSERT_EQ(Panel->CursorY(), Rows - 1);
    Panel->WriteColor(clSilver, QStringLiteral("IP:17"));
    Panel->WriteColor(clYellow, QStringLiteral(" pr"));
    EXPECT_EQ(Panel->CursorY(), Rows - 1); // no scroll before the break
    Panel->WriteLnColor(clSilver, QStringLiteral("!"));
    EXPECT_EQ(Panel->CursorY(), Rows - 1);
    TReferencePicture ref(*Panel);
    ShowLines(ref, 1, Rows - 2);
    ref.Text(0, Rows - 2, QStringLiteral("IP:17"));
    ref.Text(5, Rows - 2, QStringLiteral(" pr"), clYellow);
    ref.Text(8, Rows - 2, QStringLiteral("!"));
    EXPECT_TRUE(ShowsPicture(*Panel, ref));
}

TEST_F(CrtPanelTest, LongWriteOnTheLastRowScrollsOnceAtTheWrap) {
    Lines(Rows - 1);
    Panel->Write(QStringLiteral("0123456789abc"));
    EXPECT_EQ(Panel->CursorX(), 3);
    EXPECT_EQ(Panel->CursorY(), Rows - 1);
    TReferencePicture ref(*Panel);
    ShowLines(ref, 1, Rows - 2);
    ref.Text(0, Rows - 2, QStringLiteral("0123456789"));
    ref.Text(0, Rows - 1, QStringLiteral("abc"));
    EXPECT_TRUE(ShowsPicture(*Panel, ref));
}

TEST_F(CrtPanelTest, RuleOnTheLastRowEndsUpAboveTheCursor) {
    Lines(Rows - 1);
    Panel->DrawRule(clGreen);
    EXPECT_EQ(Panel->CursorY(), Rows - 1);
    TReferencePicture ref(*Panel);
    ShowLines(ref, 1, Rows - 2);
    ref.Rule(0, Rows - 2, 10, clGreen);
    EXPECT_TRUE(ShowsPicture(*Panel, ref));
}

TEST_F(CrtPanelTest, ClearAfterScrollingStartsAgainAtTheTop) {
    Lines(Rows + 2);
    Panel->Clear();
    EXPECT_EQ(Panel->CursorX(), 0);
    EXPECT_EQ(Panel->CursorY(), 0);
    EXPECT_TRUE(PixelsAre(Panel->Buffer(), [](int, int) { return clBlack; }));
    Panel->WriteLn(QStringLiteral("again"));
    TReferencePicture ref(*Panel);
    ref.Text(0, 0, QStringLiteral("again"));
    EXPECT_TRUE(ShowsPicture(*Panel, ref));
}

TEST_F(CrtPanelTest, ScrolledRowsTakeTheConsoleColour) {
    Panel->SetColor(clNavy);
    Lines(Rows);
    TReferencePicture ref(*Panel, clNavy);
    ShowLines(ref, 1, Rows - 1);
    EXPECT_TRUE(ShowsPicture(*Panel, ref));
}

// A scroll is a change of the picture; a bare line break that scrolls is shown too.
TEST_F(CrtPanelTest, EveryScrollingOperationInvalidatesOnce) {
    Lines(Rows - 1);
    int before = Panel->InvalidationCount();
    Panel->WriteLn(QString());
    EXPECT_EQ(Panel->InvalidationCount(), before + 1);
    before = Panel->InvalidationCount();
    Panel->WriteLn(QStringLiteral("0123456789abcdefghij0123")); // two wraps and a break
    EXPECT_EQ(Panel->InvalidationCount(), before + 1);
    before = Panel->InvalidationCount();
    Panel->SetCursorY(Rows);
    EXPECT_EQ(Panel->InvalidationCount(), before + 1);
}

// ---- scrolling back

// Input over the panel: a wheel turn, or a key when Key is set.
struct TScrollInput {
    int Angle = 0;
    Qt::Key Key = Qt::Key_unknown;
};
constexpr TScrollInput Notch{120}, NotchDown{-120}, HalfNotch{60};
constexpr TScrollInput PageUp{0, Qt::Key_PageUp}, PageDown{0, Qt::Key_PageDown};

struct TScrollCase {
    const char* Name;
    int Lines; // "line 0" .. written first
    std::vector<TScrollInput> Inputs;
    int Back;      // rows scrolled back after them
    int FirstLine; // the line on the top row then
    int LinesShown;
};

class CrtScrollTest : public CrtPanelTest, public ::testing::WithParamInterface<TScrollCase> {};

// A notch scrolls three rows, a page one row less than the panel shows; never past the oldest
// row or the newest.
TEST_P(CrtScrollTest, WheelAndPageKeysScrollTheRowsShown) {
    const TScrollCase& c = GetParam();
    Lines(c.Lines);
    for (const TScrollInput& input : c.Inputs) {
        if (input.Key != Qt::Key_unknown)
            QTest::keyClick(Panel.get(), input.Key);
        else
            Wheel(input.Angle);
    }
    EXPECT_EQ(Panel->ScrolledBack(), c.Back);
    TReferencePicture ref(*Panel);
    ShowLines(ref, c.FirstLine, c.LinesShown);
    EXPECT_TRUE(PaintsPicture(*Panel, ref));
}

// 12 lines: the newest picture shows lines 9 to 11 above the cursor's empty row.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CrtScrollTest,
    ::testing::Values(
        TScrollCase{"NoInput", 12, {}, 0, 9, 3}, TScrollCase{"WheelNotchUp", 12, {Notch}, 3, 6, 4},
        TScrollCase{"TwoHalfNotchesMakeOne", 12, {HalfNotch, HalfNotch}, 3, 6, 4},
        TScrollCase{"HalfNotchScrollsNothing", 12, {HalfNotch}, 0, 9, 3},
        TScrollCase{"WheelUpAndDown", 12, {Notch, NotchDown}, 0, 9, 3},
        TScrollCase{"WheelStopsAtTheOldestRow", 12, {Notch, Notch, Notch, Notch}, 9, 0, 4},
        TScrollCase{"WheelDownStopsAtTheNewest", 12, {NotchDown}, 0, 9, 3},
        TScrollCase{"PageUp", 12, {PageUp}, 3, 6, 4},
        TScrollCase{"PageUpTwiceAndDownOnce", 12, {PageUp, PageUp, PageDown}, 3, 6, 4},
        TScrollCase{"NothingOlderThanTheScreen", 3, {Notch, PageUp}, 0, 0, 3}),
    RowName);

struct TOutputCase {
    const char* Name;
    void (*Run)(TqbCrtPanel&);
};

class CrtNewOutputTest : public CrtPanelTest, public ::testing::WithParamInterface<TOutputCase> {};

TEST_P(CrtNewOutputTest, ShowsTheNewestRowsAgain) {
    Lines(12);
    Wheel(Notch.Angle);
    ASSERT_EQ(Panel->ScrolledBack(), 3);
    GetParam().Run(*Panel);
    EXPECT_EQ(Panel->ScrolledBack(), 0);
    EXPECT_EQ(Panel->grab().toImage().convertToFormat(QImage::Format_RGB32),
              Panel->Buffer().Image());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CrtNewOutputTest,
    ::testing::Values(TOutputCase{"Write", [](TqbCrtPanel& p) { p.Write(QStringLiteral("z")); }},
                      TOutputCase{"WriteLn",
                                  [](TqbCrtPanel& p) { p.WriteLn(QStringLiteral("z")); }},
                      TOutputCase{"BareLineBreak", [](TqbCrtPanel& p) { p.WriteLn(QString()); }},
                      TOutputCase{"Rule", [](TqbCrtPanel& p) { p.DrawRule(clGreen); }},
                      TOutputCase{"Clear", [](TqbCrtPanel& p) { p.Clear(); }}),
    RowName);

struct TCapacityCase {
    const char* Name;
    int Lines;
    int Oldest; // the oldest line kept
};

class CrtScrollBackTest : public CrtPanelTest,
                          public ::testing::WithParamInterface<TCapacityCase> {};

TEST_P(CrtScrollBackTest, KeepsTheLastThousandRows) {
    Lines(GetParam().Lines);
    Panel->ScrollBack(INT_MAX);
    TReferencePicture ref(*Panel);
    ShowLines(ref, GetParam().Oldest, Rows);
    EXPECT_TRUE(PaintsPicture(*Panel, ref));
}

INSTANTIATE_TEST_SUITE_P(Lines, CrtScrollBackTest,
                         ::testing::Values(TCapacityCase{"Thousand", 1000, 0},
                                           TCapacityCase{"ThousandAndOneDropsTheOldest", 1001, 1}),
                         RowName);

// A clear starts a new page; the page it cleared is still there above it.
// On a screen of another resolution the rows in view come back, drawn with its pixels.
TEST_F(CrtPanelTest, ANewDeviceRatioDrawsTheRowsInViewAgain) {
    Lines(2);
    Panel->WriteLnColor(clRed, QStringLiteral("red"));
    Panel->SetDeviceRatio(2);
    TReferencePicture ref(*Panel);
    ShowLines(ref, 0, 2);
    ref.Text(0, 2, QStringLiteral("red"), clRed);
    EXPECT_EQ(Panel->Buffer().Ratio(), 2);
    EXPECT_EQ(Panel->Buffer().Image().width(), 2 * Panel->Buffer().Width());
    EXPECT_EQ(Panel->Buffer().Image(), ref.Picture().Image());
}

TEST_F(CrtPanelTest, ClearedRowsStayInTheScrollBack) {
    Lines(3);
    Panel->Clear();
    Panel->WriteLn(QStringLiteral("again"));
    Panel->ScrollBack(1);
    TReferencePicture ref(*Panel);
    ref.Text(0, 0, QStringLiteral("line 2"));
    ref.Text(0, 1, QStringLiteral("again"));
    EXPECT_TRUE(PaintsPicture(*Panel, ref));
    Panel->ScrollBack(INT_MAX);
    EXPECT_EQ(Panel->ScrolledBack(), 3);
}

// The keys reach the panel once a click on it gave it the focus.
TEST_F(CrtPanelTest, ClickGivesTheFocusForThePageKeys) {
    Lines(12);
    QWidget window;
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    Panel->setParent(&window);
    TqbCrtPanel* panel = Panel.release(); // the window's now
    panel->move(0, 20);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    other->setFocus();
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(QApplication::focusWidget(), panel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    EXPECT_EQ(panel->ScrolledBack(), 3);
}

class CrtPanelLowTest : public CrtPanelTest, public ::testing::WithParamInterface<bool> {};

// A panel lower than one row writes as if it had one row: every line break scrolls it away.
TEST_P(CrtPanelLowTest, PanelWithoutARowWritesWithoutLoopingForever) {
    const int height = Panel->LineHeight(); // below 4 + LineHeight
    if (GetParam()) {
        Panel->SetBounds(0, 0, 200, height);
        Panel->SetFont(ConsoleFont());
    } else {
        Panel->SetBounds(0, 0, 200, height);
    }
    ASSERT_LT(Panel->Rows(), 1);
    Panel->WriteLn(QStringLiteral("one"));
    Panel->Write(QStringLiteral("two\rthree"));
    Panel->DrawRule(clGreen);
    Panel->Write(QStringLiteral("four"));
    EXPECT_EQ(Panel->CursorY(), 0);
    EXPECT_EQ(Panel->CursorX(), 4);
    TReferencePicture ref(*Panel);
    ref.Text(0, 0, QStringLiteral("four"), clGreen);
    EXPECT_TRUE(ShowsPicture(*Panel, ref));
}

INSTANTIATE_TEST_SUITE_P(Margins, CrtPanelLowTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? "AfterFontChange" : "AfterResize";
});

} // namespace

namespace {

QString Description(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

// Assistive tools read the rows in view: written in pieces, wrapped, scrolled out and scrolled
// back; a rule is an empty row, and the cursor's empty last row says nothing.
TEST_F(CrtPanelTest, DescriptionIsTheTextOfTheRowsInView) {
    Panel->WriteColor(clSilver, "IP:5 ");
    Panel->WriteLnColor(clYellow, "named");
    Panel->DrawRule(clGreen);
    EXPECT_EQ(Description(Panel.get()), "IP:5 named");
    Panel->WriteLn("0123456789abc"); // wraps after ten cells and scrolls the first row out
    EXPECT_EQ(Description(Panel.get()), "\n0123456789\nabc");
    Lines(3);
    EXPECT_EQ(Description(Panel.get()), "line 0\nline 1\nline 2");
    Panel->ScrollBack(2);
    EXPECT_EQ(Description(Panel.get()), "0123456789\nabc\nline 0\nline 1");
    Panel->Clear();
    EXPECT_EQ(Description(Panel.get()), "");
}

} // namespace
