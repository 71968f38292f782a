#include "CheckIPsFixture.h"

#include "controls/panels/qbFlat.h"
#include "main_window/ResultCellPaint.h"
#include "platform/ui/StatusText.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>

namespace {

// A /22 around the stub's /24: four tiles two by two, 192.0.2.0/24 the first of the second row.
// The test plays the probe engine that a network wider than a /24 needs.
class BlockOverview : public CheckIPsFixture {
protected:
    void Configure(TCheckIPsSystem& system) override {
        system.Networks = Networks;
        system.OpenArpService = [engine = Engine](const TArpServiceScope&) {
            return TResult<std::shared_ptr<IArpService>>(std::shared_ptr<IArpService>(engine));
        };
    }
    // Every address of the run from first to last settles, in use where the stub says so.
    void Settle(std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            const std::uint32_t address = Engine->Addresses[i];
            Engine->Sink(address, Engine->Probe(address, {}));
        }
    }
    void SearchWide() {
        Window->edtIP->setText("192.0.2.10/22");
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Search();
        ASSERT_EQ(Engine->Addresses.size(), 1022u);
        Settle(0, 1022);
        Engine->Done();
        ASSERT_TRUE(NamingDone());
    }
    std::string Networks;
    std::shared_ptr<TStubEngineService> Engine = std::make_shared<TStubEngineService>(
        std::set{Addr("192.0.2.3"), Addr("192.0.2.17"), Addr("192.0.2.100")});
    QPoint TileCentre(int col, int row) const {
        const TRect rect = Window->grdBlocks->CellRect(col, row);
        return {rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2};
    }
};

TEST_F(BlockOverview, ShowsOneTilePerBlockFirst) {
    SearchWide();
    ASSERT_EQ(Window->Tiles().Count(), 4u);
    EXPECT_TRUE(Window->OverviewShown());
    EXPECT_TRUE(Window->grdBlocks->isVisible());
    EXPECT_FALSE(Window->grd->isVisible());
    EXPECT_EQ(Window->lblBlock->text(), "192.0.0.0/22");
    EXPECT_FALSE(Window->pnlBack->isVisible());
    EXPECT_EQ(Window->TileName(2), "192.0.2.0/24, 사용 중 3, 사용 가능 251");
    EXPECT_EQ(Window->grdBlocks->CellName(0, 1), Window->TileName(2));
    EXPECT_EQ(Window->TileName(0), "192.0.0.0/24, 사용 중 0, 사용 가능 254");
    // The fill of the block with hosts in use, read back from the drawn overview.
    TBitmap picture;
    Window->grdBlocks->PaintTo(picture);
    const TRect used = Window->grdBlocks->CellRect(0, 1);
    const TRect empty = Window->grdBlocks->CellRect(0, 0);
    EXPECT_GT(CountPixels(picture, CellInUseColor, used), 0);
    EXPECT_EQ(CountPixels(picture, CellInUseColor, empty), 0);
    EXPECT_GT(CountPixels(picture, CellFreeColor, empty), empty.Width() * empty.Height() / 2);
    // The tooltip where the pointer rests on a tile.
    const QPoint at = TileCentre(0, 1);
    QHelpEvent help(QEvent::ToolTip, at, Window->grdBlocks->mapToGlobal(at));
    QCoreApplication::sendEvent(Window->grdBlocks, &help);
    EXPECT_EQ(QToolTip::text(), Window->TileName(2));
    // The header counts the whole network.
    EXPECT_EQ(Window->lblCounts->text(), "사용 중 3 · 사용 가능 1013");
}

// The tiles fill as the results come: up to 192.0.2.8, the third tile has host 3 in use.
TEST_F(BlockOverview, FillsWhileTheSearchRuns) {
    Window->edtIP->setText("192.0.2.10/22");
    Search();
    ASSERT_EQ(Engine->Addresses.size(), 1022u);
    Settle(0, 520);
    EXPECT_TRUE(ProcessEventsUntil([this] {
        return Window->TileName(2) == "192.0.2.0/24, 사용 중 1, 사용 가능 7";
    })) << Window->TileName(2).toStdString();
    EXPECT_EQ(Window->TileName(1), "192.0.1.0/24, 사용 중 0, 사용 가능 254");
    EXPECT_EQ(Window->TileName(3), "192.0.3.0/24, 사용 중 0, 사용 가능 0");
    Settle(520, 1022);
    Engine->Done();
    ASSERT_TRUE(NamingDone());
    EXPECT_EQ(Window->TileName(2), "192.0.2.0/24, 사용 중 3, 사용 가능 251");
}

// The settings' network is what the address box starts with; a search of it opens its overview.
TEST_F(BlockOverview, StartsWithTheSettingsNetwork) {
    Networks = " 192.0.2.0/22 ";
    Open(Local);
    EXPECT_EQ(Window->edtIP->text(), "192.0.2.0/22");
    Search();
    ASSERT_EQ(Engine->Addresses.size(), 1022u);
    EXPECT_TRUE(Window->OverviewShown());
    EXPECT_EQ(Window->Tiles().Count(), 4u);
    Engine->Done();
    ASSERT_TRUE(NamingDone());
    EXPECT_EQ(Window->edtIP->text(), "192.0.2.0/22");
}

// A /16 is a map of 16 x 16 tiles within the grid's place.
TEST_F(BlockOverview, ASixteenIsASixteenBySixteenMap) {
    Window->edtIP->setText("192.0.2.10/16");
    Search();
    Engine->Done();
    ASSERT_TRUE(NamingDone());
    EXPECT_EQ(Window->grdBlocks->ColCount(), 16);
    EXPECT_EQ(Window->grdBlocks->RowCount(), 16);
    const TRect last = Window->grdBlocks->CellRect(15, 15);
    EXPECT_LE(last.Right, Window->grdBlocks->width());
    EXPECT_LE(last.Bottom, Window->grdBlocks->height());
    EXPECT_GE(last.Width(), 56);
    EXPECT_EQ(Window->grdBlocks->CellName(15, 15), "192.0.255.0/24, 사용 중 0, 사용 가능 0");
}

// The real pointer opens a tile; Escape returns; the keyboard opens the same tile; the back
// link returns too.
TEST_F(BlockOverview, OpensABlockByPointerAndKeyboard) {
    SearchWide();
    QTest::mouseClick(Window->grdBlocks, Qt::LeftButton, {}, TileCentre(0, 1));
    ASSERT_FALSE(Window->OverviewShown());
    EXPECT_TRUE(Window->grd->isVisible());
    EXPECT_FALSE(Window->grdBlocks->isVisible());
    EXPECT_EQ(Window->lblBlock->text(), "192.0.2.0/24");
    EXPECT_TRUE(Window->pnlBack->isVisible());
    EXPECT_EQ(Window->Cells().Text(3), "*3,three.test");
    EXPECT_EQ(Window->Cells().Text(4), "4");
    EXPECT_EQ(Window->CellName(17), "192.0.2.17, 사용 중, printer,17.test");
    EXPECT_EQ(Window->CellAddress(100), "192.0.2.100");

    QTest::keyClick(Window->grd, Qt::Key_Escape);
    EXPECT_TRUE(Window->OverviewShown());
    EXPECT_TRUE(Window->grdBlocks->hasFocus());
    Window->grdBlocks->SetCurrent(0, 0);
    QTest::keyClick(Window->grdBlocks, Qt::Key_Down);
    QTest::keyClick(Window->grdBlocks, Qt::Key_Return);
    ASSERT_FALSE(Window->OverviewShown());
    EXPECT_EQ(Window->lblBlock->text(), "192.0.2.0/24");

    QTest::mouseClick(Window->pnlBack, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Window->OverviewShown());
    QTest::keyClick(Window->grdBlocks, Qt::Key_Up);
    QTest::keyClick(Window->grdBlocks, Qt::Key_Return); // the first tile: nothing in use
    EXPECT_EQ(Window->lblBlock->text(), "192.0.0.0/24");
    EXPECT_EQ(Window->Cells().Text(3), "3");
}

// A single /24 shows its grid at once, as it always has.
TEST_F(CheckIPsFixture, ASingleBlockShowsItsGridWithoutOverview) {
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Scan();
    EXPECT_EQ(Window->Tiles().Count(), 0u);
    EXPECT_FALSE(Window->OverviewShown());
    EXPECT_TRUE(Window->grd->isVisible());
    EXPECT_FALSE(Window->grdBlocks->isVisible());
    EXPECT_FALSE(Window->lblBlock->isVisible());
    EXPECT_FALSE(Window->pnlBack->isVisible());
    EXPECT_EQ(Window->Cells().Text(3), "*3,three.test");
}

} // namespace
