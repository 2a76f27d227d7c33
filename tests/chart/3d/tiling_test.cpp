// Copies of a dropped object fitted to its aspect ratio and stacked along
// bars.
#include <gtest/gtest.h>

#include "chart/3d/bartiles.h"

namespace {

// The result of tileBar goes to k on request, because it need not equal the number of rectangles:
// the first test expects 11 from it alongside 10 tiles.
std::vector<DropRect> tilesOf(const BarTiling& t, int32_t* k = nullptr) {
    std::vector<DropRect> tiles;
    const int32_t n = tileBar(t, &tiles);
    if (k) *k = n;
    return tiles;
}

TEST(TileBar, ATallBarHoldsNineSquaresAndARestCentred) {
    const BarTiling tall{{1000, 2000, 10001, 100001}, 500, 500, 100, dropflag::stack, false};
    int32_t k = 0;
    const std::vector<DropRect> tiles = tilesOf(tall, &k);
    EXPECT_EQ(k, 11);
    ASSERT_EQ(tiles.size(), 10u);
    // Square copies take the bar's width of 10001 as their height, and nine of them use 90009 of
    // the 100001.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i].x, 1000);
        EXPECT_EQ(tiles[i].y, 2000 + i * 10001);
        EXPECT_EQ(tiles[i].w, 10001);
        EXPECT_EQ(tiles[i].h, 10001);
    }
    // The rest is 100001 - 90009 = 9992 high and keeps the object's square shape, so it is
    // narrower than the bar. The spare width of 9 is halved to 4.5, and the expected offset is 5.
    EXPECT_EQ(tiles[9].x, 1005);
    EXPECT_EQ(tiles[9].y, 2000 + 100001 - 9992);
    EXPECT_EQ(tiles[9].w, 9992);
    EXPECT_EQ(tiles[9].h, 9992);

    BarTiling whole = tall;
    whole.dropFlags |= dropflag::wholeCopiesOnly;
    EXPECT_EQ(tilesOf(whole).size(), 9u);
    // Spacing 0 counts as 100 rather than dividing by zero.
    BarTiling zero = tall;
    zero.spacingPercent = 0;
    EXPECT_EQ(tilesOf(zero).size(), 10u);
}

TEST(TileBar, EqualSharesSplitTheBarAndHorizontalBarsRunAlongX) {
    const BarTiling shares{{0, 0, 10001, 100001}, 500, 500, 100, dropflag::stack | dropflag::equalShares, false};
    const std::vector<DropRect> tiles = tilesOf(shares);
    ASSERT_EQ(tiles.size(), 11u);
    // Equal shares leave no rest: 100001 / 11 is exactly 9091, so eleven tiles of that height end
    // flush with the bar.
    EXPECT_EQ(tiles[1].y, 100001 / 11);
    EXPECT_EQ(tiles[10].h, 100001 / 11);

    const BarTiling across{{1000, 2000, 100001, 10001}, 500, 500, 100, dropflag::stack, true};
    const std::vector<DropRect> h = tilesOf(across);
    ASSERT_EQ(h.size(), 10u);
    EXPECT_EQ(h[1].x, 1000 + 10001);
    EXPECT_EQ(h[1].y, 2000);
    // The same figures with the axes swapped: the rest starts at 1000 + 90009 = 91009 and is
    // centred across the bar's height.
    EXPECT_EQ(h[9].x, 1000 + 100001 - 9992);
    EXPECT_EQ(h[9].y, 2005);
    EXPECT_EQ(h[9].w, 9992);
}

TEST(TileBar, ABarLowerThanOneCopyIsFilledByTheRestAlone) {
    // With whole copies only, nothing fits: the tiling runs again without
    // that rule and the rest takes the bar.
    const BarTiling low{{0, 0, 1000, 500}, 100, 100, 100, dropflag::stack | dropflag::wholeCopiesOnly, false};
    const std::vector<DropRect> tiles = tilesOf(low);
    // A whole copy would be 1000 high in a bar of 500. The rest is 500 square, centred at (1000 -
    // 500) / 2 = 250.
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].h, 500);
    EXPECT_EQ(tiles[0].w, 500);
    EXPECT_EQ(tiles[0].x, 250);
}

TEST(FitObject, TheObjectsAspectIsKeptCentred) {
    // A narrow object keeps the height, a wide one the width.
    const DropRect r{0, 0, 1000, 1000};
    // The width becomes 1000 * 100 / 200 = 500, which leaves 250 on either side.
    const DropRect narrow = fitObjectAspect(r, 100, 200);
    EXPECT_EQ(narrow.w, 500);
    EXPECT_EQ(narrow.h, 1000);
    EXPECT_EQ(narrow.x, 250);
    const DropRect wide = fitObjectAspect(r, 400, 100);
    EXPECT_EQ(wide.h, 250);
    EXPECT_EQ(wide.y, 375);
    // Here the bar's length of 1000 is kept whatever the width becomes: 1000 * 400 / 100 = 4000,
    // centred on a bar 100 wide, so x is (100 - 4000) / 2 = -1950 and the object overhangs both
    // sides.
    const DropRect along = fitObjectAlong(DropRect{0, 0, 100, 1000}, 400, 100, false);
    EXPECT_EQ(along.w, 4000);
    EXPECT_EQ(along.h, 1000);
    EXPECT_EQ(along.x, -1950);
}

} // namespace
