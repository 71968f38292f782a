#include "controls/console/qbCrtPanel.h"

#include "ConsoleReference.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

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
    // Lines `first`.. on rows 0.. after scrolling. The line scrolled out last stays on the row
    // above: the bottom of its pixels still shows in the top margin.
    static void ShowLines(TReferencePicture& ref, int first, int count) {
        for (int i = first > 0 ? -1 : 0; i < count; ++i)
            ref.Text(0, i, QStringLiteral("line %1").arg(first + i));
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
