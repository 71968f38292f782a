#include "main_window/BlockTiles.h"
#include "main_window/BlockTilePaint.h"
#include "main_window/ResultCellPaint.h"
#include "tests/RowName.h"
#include "tests/TestApp.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <gtest/gtest.h>

namespace {

std::uint32_t Address(int b, int c, int d) {
    return (10u << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) | std::uint32_t(d);
}

TScanTarget Target(int length) {
    return *TScanTarget::Of(Address(77, 0, 250), length);
}

struct TMapCase {
    const char* Name;
    int Length;
    std::size_t Tiles;
    int Columns, Rows;
    const char* Last; // the last tile's network
};

class BlockMap : public ::testing::TestWithParam<TMapCase> {};

TEST_P(BlockMap, HasOneTilePerBlockInANearSquare) {
    const TMapCase& c = GetParam();
    const TBlockTiles tiles = TBlockTiles::Of(Target(c.Length));
    ASSERT_EQ(tiles.Count(), c.Tiles);
    EXPECT_EQ(tiles.Columns(), c.Columns);
    EXPECT_EQ(tiles.Rows(), c.Rows);
    EXPECT_EQ(tiles.Tile(0).Block.Text(), "10.77.0.0/24");
    EXPECT_EQ(tiles.Tile(c.Tiles - 1).Block.Text(), c.Last);
    EXPECT_EQ(tiles.TileAt(c.Columns - 1, c.Rows - 1), c.Tiles - 1);
    EXPECT_EQ(tiles.TileAt(c.Columns, 0), std::nullopt);
    EXPECT_EQ(tiles.ColOf(c.Tiles - 1), c.Columns - 1);
    EXPECT_EQ(tiles.RowOf(c.Tiles - 1), c.Rows - 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, BlockMap,
                         ::testing::Values(TMapCase{"Slash23", 23, 2, 2, 1, "10.77.1.0/24"},
                                           TMapCase{"Slash22", 22, 4, 2, 2, "10.77.3.0/24"},
                                           TMapCase{"Slash20", 20, 16, 4, 4, "10.77.15.0/24"},
                                           TMapCase{"Slash16", 16, 256, 16, 16, "10.77.255.0/24"}),
                         RowName);

TEST(BlockTiles, CountEachHostOnceByItsLatestState) {
    TBlockTiles tiles = TBlockTiles::Of(Target(22));
    EXPECT_EQ(tiles.Set(Address(77, 3, 5), TCellState::InUse), 3u);
    EXPECT_EQ(tiles.Set(Address(77, 3, 6), TCellState::Free), 3u);
    EXPECT_EQ(tiles.Set(Address(77, 3, 5), TCellState::InUse), std::nullopt); // no change
    EXPECT_EQ(tiles.Tile(3).InUse, 1);
    EXPECT_EQ(tiles.Tile(3).Free, 1);
    // A result taken back, and one that turned.
    EXPECT_EQ(tiles.Set(Address(77, 3, 6), TCellState::Empty), 3u);
    EXPECT_EQ(tiles.Set(Address(77, 3, 5), TCellState::Free), 3u);
    EXPECT_EQ(tiles.Tile(3).InUse, 0);
    EXPECT_EQ(tiles.Tile(3).Free, 1);
    EXPECT_EQ(tiles.Tile(2).InUse + tiles.Tile(2).Free, 0);
}

// The grid of a block shows its hosts 1 to 254: its .0 and .255, and what lies outside every
// block, belong to no tile.
TEST(BlockTiles, TakeOnlyTheHostsTheGridShows) {
    TBlockTiles tiles = TBlockTiles::Of(Target(22));
    for (const std::uint32_t address :
         {Address(77, 1, 0), Address(77, 1, 255), Address(77, 4, 1), Address(78, 0, 1)})
        EXPECT_EQ(tiles.Set(address, TCellState::InUse), std::nullopt) << address;
    EXPECT_EQ(tiles.TileOf(Address(77, 1, 254)), 1u);
    EXPECT_EQ(tiles.TileOf(Address(77, 1, 1)), 1u);
}

// Several networks feed one list: the blocks in the order given, each once.
TEST(BlockTiles, KeepTheOrderOfTheBlocksGiven) {
    const TBlockTiles tiles({{Address(77, 9, 0)}, {Address(77, 2, 0)}, {Address(77, 9, 0)}});
    ASSERT_EQ(tiles.Count(), 2u);
    EXPECT_EQ(tiles.Tile(0).Block.Text(), "10.77.9.0/24");
    EXPECT_EQ(tiles.TileOf(Address(77, 2, 7)), 1u);
}

TEST(BlockTileShare, IsRoundedToWholePixels) {
    EXPECT_EQ(ShareWidth(56, 0), 0);
    EXPECT_EQ(ShareWidth(56, 127), 28);
    EXPECT_EQ(ShareWidth(56, 254), 56);
    EXPECT_EQ(ShareWidth(56, 3), 1); // 0.66 of a pixel
    EXPECT_EQ(ShareWidth(56, 1), 1); // 0.22 of a pixel, still seen
    EXPECT_EQ(ShareWidth(457, 1), 2);
}

// A tile of the /16 map (56 x 34) with a quarter of its hosts in use and a quarter free: the
// fill read back below the text at one and two device pixels per pixel.
class BlockTilePaintTest : public ::testing::TestWithParam<double> {};

TEST_P(BlockTilePaintTest, FillsByTheShareInUseThenFree) {
    TestApp();
    const double ratio = GetParam();
    TBitmap bitmap(56, 34, ratio);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font = TFontSpec::Of("MS Sans Serif", 8);
    const TBlockTile tile{.Block = {Address(77, 3, 0)}, .InUse = 64, .Free = 63};
    PaintBlockTile(canvas, Rect(0, 0, 56, 34), tile);
    // 64 of 254 of 56 pixels: 14; 127 of 254: 28.
    const QImage& image = bitmap.Image();
    const int y = image.height() - 1;
    for (int x = 0; x < image.width(); ++x) {
        const TColor want = x < 14 * ratio   ? CellInUseColor
                            : x < 28 * ratio ? CellFreeColor
                                             : CellEmptyColor;
        ASSERT_EQ(FromQRgb(image.pixel(x, y)), want) << "device column " << x << " at " << ratio;
    }
    // The network and the counts in black, each on its line inside the tile.
    const TRect network = Rect(0, 0, 56, CellNameTop);
    const TRect counts = Rect(0, CellNameTop, 56, 34);
    EXPECT_GT(CountPixels(bitmap, clBlack, network), 20);
    EXPECT_GT(CountPixels(bitmap, clBlack, counts), 10);
}

INSTANTIATE_TEST_SUITE_P(Ratios, BlockTilePaintTest, ::testing::Values(1.0, 2.0),
                         [](const auto& info) { return "at" + std::to_string(int(info.param)); });

TEST(BlockTilePaint, AnUnknownBlockIsTheCellsGreyWithItsNetwork) {
    TestApp();
    TBitmap bitmap(56, 34);
    bitmap.Canvas().Font = TFontSpec::Of("MS Sans Serif", 8);
    PaintBlockTile(bitmap.Canvas(), Rect(0, 0, 56, 34), {.Block = {Address(77, 255, 0)}});
    EXPECT_EQ(CountPixels(bitmap, CellInUseColor, Rect(0, 0, 56, 34)), 0);
    EXPECT_EQ(CountPixels(bitmap, CellFreeColor, Rect(0, 0, 56, 34)), 0);
    // Every character apart: "10.77.255.0" and "0 / 0".
    EXPECT_EQ(CountShapes(bitmap, Rect(0, 0, 56, CellNameTop), CellEmptyColor), 11);
    EXPECT_EQ(CountShapes(bitmap, Rect(0, CellNameTop, 56, 34), CellEmptyColor), 3);
    // The text stays inside the tile: its last column and row are grey.
    for (int y = 0; y < 34; ++y)
        EXPECT_EQ(bitmap.Canvas().Pixel(55, y), CellEmptyColor) << y;
}

} // namespace
