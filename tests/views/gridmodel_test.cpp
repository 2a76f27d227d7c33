// The grid model without windows: growing, sizes, offsets, releasing values
// through their types, observers, and painting through a screen context on a
// memory picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "views/gridmodel.h"
#include "views/gridview.h"
#include "graphics/drivers/drivers.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"

namespace {

// A cell type that counts releases per value and records where it draws.
struct Counting {
    std::vector<intptr_t> released;
    struct Drawn {
        int32_t x, y;
        intptr_t value;
    };
    std::vector<Drawn> drawn;
};
// The callbacks get no pointer of the test's own, so they write to this one object, and SetUp must
// replace it to keep the tests apart.
Counting counting;

int16_t countRelease(GridModel*, intptr_t value) {
    counting.released.push_back(value);
    return 1;
}

int recordDraw(GridModel*, Vgc*, int32_t x, int32_t y, intptr_t value) {
    counting.drawn.push_back({x, y, value});
    return 1;
}

constexpr GridCellType kCounted{.release = countRelease, .draw = recordDraw};

// Each test starts with an empty model that knows one type. Type numbers start at 1, since 0 marks
// an empty cell.
class GridModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        counting = Counting{};
        model = createGridModel();
        ASSERT_NE(model, nullptr);
        type = static_cast<int16_t>(addGridCellType(model, &kCounted));
        ASSERT_EQ(type, 1);
    }
    void TearDown() override { destroyGridModel(model); }
    GridModel* model = nullptr;
    int16_t type = 0;
};

} // namespace

TEST_F(GridModelTest, SettingACellGrowsTheGridWithEmptyRowsOfHeightZero) {
    ASSERT_EQ(setGridCell(model, 3, 0, 80, 20, type, 7), 1);
    int32_t rows = 0, columns = 0;
    getGridSize(model, &rows, &columns);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(columns, 1);
    // Rows 0 to 2 were never set but have real cells: the pointer is not null, and type 0 with
    // value 0 means empty. A null pointer is kept for places outside the grid.
    for (int32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(getGridRowHeight(model, r), 0) << r;
        GridCell* cell = getGridCell(model, r, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->type, 0);
        EXPECT_EQ(cell->value, 0);
    }
    EXPECT_EQ(getGridRowHeight(model, 3), 20);
    EXPECT_EQ(getGridColumnWidth(model, 0), 80);
    EXPECT_EQ(getGridCell(model, 3, 0)->value, 7);
    // Beyond the stored ones the default sizes.
    EXPECT_EQ(getGridColumnWidth(model, 1), 64);
    EXPECT_EQ(getGridRowHeight(model, 4), 16);
    // A smaller size never shrinks a row or column.
    ASSERT_EQ(setGridCell(model, 3, 0, 10, 5, type, 8), 1);
    EXPECT_EQ(getGridRowHeight(model, 3), 20);
    EXPECT_EQ(getGridColumnWidth(model, 0), 80);
}

TEST_F(GridModelTest, OverwritingACellReleasesTheOldValueOnce) {
    ASSERT_EQ(setGridCell(model, 0, 0, 10, 10, type, 100), 1);
    ASSERT_EQ(setGridCell(model, 0, 0, 10, 10, type, 200), 1);
    EXPECT_EQ(counting.released, (std::vector<intptr_t>{100}));
    // A new column in front of the rows keeps every value where it was.
    ASSERT_EQ(setGridCell(model, 1, 2, 10, 10, type, 300), 1);
    // The grid went from 1 by 1 to 2 rows by 3 columns, and the 200 was carried along without a
    // release; the count of 1 is still the 100.
    EXPECT_EQ(getGridCell(model, 0, 0)->value, 200);
    EXPECT_EQ(counting.released.size(), 1u);
}

TEST_F(GridModelTest, ShrinkingReleasesTheCellsItDropsAndTheEndTheRest) {
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 2; ++c) ASSERT_EQ(setGridCell(model, r, c, 10, 10, type, 10 * r + c + 1), 1);
    // The values spell out their place as 10 * row + column + 1. Dropping row 2 releases 21 and
    // 22; dropping column 1 afterwards releases 2 and 12, from the rows still left.
    ASSERT_EQ(resizeGrid(model, 2, 2), 1);
    EXPECT_EQ(counting.released, (std::vector<intptr_t>{21, 22}));
    counting.released.clear();
    ASSERT_EQ(resizeGrid(model, 2, 1), 1);
    EXPECT_EQ(counting.released, (std::vector<intptr_t>{2, 12}));
    int32_t rows, columns;
    getGridSize(model, &rows, &columns);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 1);
    // growGrid never shrinks.
    ASSERT_EQ(growGrid(model, 1, 1), 1);
    getGridSize(model, &rows, &columns);
    EXPECT_EQ(rows, 2);
    counting.released.clear();
    // Destroying here, not in TearDown, lets the test see the last releases. The new model then
    // gives TearDown one to destroy.
    destroyGridModel(model);
    model = createGridModel();
    std::sort(counting.released.begin(), counting.released.end());
    EXPECT_EQ(counting.released, (std::vector<intptr_t>{1, 11}));
}

TEST_F(GridModelTest, OffsetsFindTheirColumnAndRowAndNegativeOnesNothing) {
    // The two calls give columns 30 and 50 wide and rows 10 and 25 high, so columns cover 0 to 29
    // and 30 to 79, rows 0 to 9 and 10 to 34.
    ASSERT_EQ(setGridCell(model, 0, 0, 30, 10, type, 1), 1);
    ASSERT_EQ(setGridCell(model, 1, 1, 50, 25, type, 2), 1);
    struct Case {
        int32_t offset, column, row;
    };
    const Case cases[] = {
        {0, 0, 0},   {9, 0, 0},   {10, 0, 1},   {29, 0, 1},   {30, 1, 1},      {34, 1, 1},
        {35, 1, -1}, {79, 1, -1}, {80, -1, -1}, {-1, -1, -1}, {-1000, -1, -1}, {INT32_MIN, -1, -1},
    };
    // Each offset is tried as an x and as a y on its own: 35 is still inside column 1 but just
    // past the last row, and 80 is past both.
    for (const Case& c : cases) {
        EXPECT_EQ(findGridColumn(model, c.offset), c.column) << c.offset;
        EXPECT_EQ(findGridRow(model, c.offset), c.row) << c.offset;
    }
    EXPECT_EQ(getGridColumnX(model, 1), 30);
    // Row 2 does not exist; the answer is the lower edge of the grid, 10 + 25.
    EXPECT_EQ(getGridRowY(model, 2), 35);
}

TEST_F(GridModelTest, ALockedModelRefusesChangesAndReleasesNothing) {
    ASSERT_EQ(setGridCell(model, 0, 0, 10, 10, type, 5), 1);
    model->locked = 1;
    EXPECT_EQ(setGridCell(model, 0, 0, 10, 10, type, 6), 0);
    EXPECT_EQ(resizeGrid(model, 0, 0), 0);
    EXPECT_EQ(growGrid(model, 5, 5), 0);
    // growGrid(5, 5) would have made this cell, so null shows that the grid is still 1 by 1.
    EXPECT_EQ(getGridCell(model, 4, 0), nullptr);
    EXPECT_TRUE(counting.released.empty());
    EXPECT_EQ(getGridCell(model, 0, 0)->value, 5);
    model->locked = 0;
    // Negative places are refused, not grown to.
    EXPECT_EQ(setGridCell(model, -1, 0, 10, 10, type, 6), 0);
    EXPECT_EQ(getGridCell(model, 0, -3), nullptr);
}

TEST_F(GridModelTest, AReleaseOfAnUnregisteredTypeAnswersMinusTwo) {
    // Only type 1 is registered, so type 9 has no release to call and gets an error of its own. An
    // empty cell has nothing to release and counts as a success.
    GridCell cell{9, 42};
    EXPECT_EQ(releaseGridCell(model, &cell), -2);
    GridCell empty{0, 0};
    EXPECT_EQ(releaseGridCell(model, &empty), 1);
    EXPECT_EQ(getGridCellType(model, 1)->release, countRelease);
    EXPECT_EQ(getGridCellType(model, 2), nullptr);
}

namespace {
std::vector<std::pair<int, int32_t>> heard;
void hearFirst(void*, GridModel*, int32_t code, int32_t, int32_t) { heard.emplace_back(1, code); }
void hearSecond(void*, GridModel*, int32_t code, int32_t, int32_t) { heard.emplace_back(2, code); }
} // namespace

TEST_F(GridModelTest, ObserversHearNotificationsInTheirOrderUntilRemoved) {
    heard.clear();
    // The observer silent has no callback. It can be registered all the same, and a notification
    // has to pass over it to reach second.
    GridObserver first{nullptr, 0, hearFirst}, second{nullptr, 0, hearSecond}, silent{nullptr, 0, nullptr};
    ASSERT_EQ(setGridObserver(model, &first, 1), 1);
    ASSERT_EQ(setGridObserver(model, &silent, 1), 1);
    ASSERT_EQ(setGridObserver(model, &second, 1), 1);
    notifyGridClick(model);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int32_t>>{{1, 1}, {2, 1}}));
    EXPECT_EQ(setGridObserver(model, &first, 0), 1);
    // The observer is found by its address, so a second removal finds nothing and answers 0.
    EXPECT_EQ(setGridObserver(model, &first, 0), 0);
    heard.clear();
    notifyGridObservers(model, 5, 0, 0);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int32_t>>{{2, 5}}));
}

// Painting on a screen context over a memory picture, one page unit a pel.
class GridPaintTest : public GridModelTest {
protected:
    static constexpr int kWidth = 200, kHeight = 120;
    void SetUp() override {
        GridModelTest::SetUp();
        installScreenDriver();
        initVgcDrivers();
        surface = gpi::createSurface(kWidth, kHeight);
        ps = gpi::openPresSpace(surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, kWidth, kHeight}));
        // The context draws into ps and ps into surface, so TearDown closes them in the opposite
        // order, before the model goes.
        vgc = openVgc(kDeviceScreen, kScreenOnPresSpace, ps, nullptr);
        ASSERT_NE(vgc, nullptr);
        setVgcValue(vgc, kSetWidth, kWidth);
        setVgcValue(vgc, kSetHeight, kHeight);
        updateVgcTransform(vgc);
    }
    void TearDown() override {
        closeVgc(vgc);
        shutdownVgcDrivers();
        gpi::closePresSpace(ps);
        gpi::destroySurface(surface);
        GridModelTest::TearDown();
    }
    // y counts down from the top here but up from the bottom in the surface: y 0 is surface row
    // 119.
    gpi::Colour pixel(int32_t x, int32_t y) { return gpi::surfacePixel(surface, {x, kHeight - 1 - y}); }
    gpi::Surface* surface = nullptr;
    gpi::PresSpace* ps = nullptr;
    Vgc* vgc = nullptr;
};

TEST_F(GridPaintTest, AnAreaFromTheThirdRowDrawsItAtTheSumOfTheFirstTwoHeights) {
    // Rows start at 0, 12, 37 and 44 and end at 74. The area covers 37 to 56 down and 45 to 74
    // across, so it meets rows 2 and 3 in column 1.
    const int32_t heights[] = {12, 25, 7, 30};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 2; ++c) ASSERT_EQ(setGridCell(model, r, c, 40, heights[r], type, 10 * r + c), 1);
    const Rect whole{0, 0, kWidth, kHeight};
    GridView* view = createGridView(model, vgc, &whole, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    // Red under the area, to see the white fill.
    gpi::setColour(ps, 0xFF0000);
    gpi::fillRect(ps, {0, 0, kWidth, kHeight});
    const Rect area{45, 37, 30, 20}; // rows 2 and 3, column 1
    paintGrid(view, &area);
    ASSERT_EQ(counting.drawn.size(), 2u);
    // The cell is drawn from its own corner at 40, not from the area's edge at 45.
    EXPECT_EQ(counting.drawn[0].x, 40);
    EXPECT_EQ(counting.drawn[0].y, 12 + 25);
    EXPECT_EQ(counting.drawn[0].value, 21);
    EXPECT_EQ(counting.drawn[1].y, 12 + 25 + 7);
    EXPECT_EQ(counting.drawn[1].value, 31);
    EXPECT_EQ(pixel(50, 40), 0xFFFFFFu);
    EXPECT_EQ(pixel(40, 40), 0xFF0000u) << "only the area is filled";
    // An area beyond the last column draws no cell.
    counting.drawn.clear();
    const Rect outside{120, 0, 30, 30};
    paintGrid(view, &outside);
    EXPECT_TRUE(counting.drawn.empty());
    destroyGridView(view);
    EXPECT_EQ(model->observers.count, 0);
}

TEST_F(GridPaintTest, ClicksOutsideTheGridAndDoubleClicksNotifyNobody) {
    ASSERT_EQ(setGridCell(model, 0, 0, 40, 20, type, 1), 1);
    ASSERT_EQ(setGridCell(model, 1, 1, 40, 20, type, 2), 1);
    // The lambda captures nothing, so the counter it changes has to be static.
    static int clicks;
    clicks = 0;
    // With the corner at 10, 10 and two 40 by 20 cells each way, the grid covers 10 to 89 across
    // and 10 to 49 down. Cells 0, 1 and 1, 0 were never set and are empty.
    const Rect placed{10, 10, 150, 100};
    GridView* view = createGridView(
        model, vgc, &placed,
        [](GridView*, int32_t code, int32_t a, int32_t b) {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(a, 0);
            EXPECT_EQ(b, 0);
            ++clicks;
            return 0;
        },
        nullptr);
    ASSERT_NE(view, nullptr);
    struct Case {
        QplMouseEvent event;
        int clicks;
    };
    const Case cases[] = {
        {{1, 1, 1, 5, 15, 0}, 0},  // left of the grid
        {{1, 1, 1, 15, 5, 0}, 0},  // above it
        {{1, 1, 1, 15, 55, 0}, 0}, // below the last row
        {{1, 1, 1, 95, 15, 0}, 0}, // right of the last column
        {{1, 1, 2, 15, 15, 0}, 0}, // a double click on a cell
        {{2, 1, 1, 15, 15, 0}, 0}, // the other button
        {{1, 0, 1, 15, 15, 0}, 0}, // a release
        {{1, 1, 1, 10, 10, 0}, 1}, // the first pel of the first cell
        {{1, 1, 1, 89, 49, 0}, 1}, // the last pel of the last cell
        {{1, 1, 1, 60, 15, 0}, 1}, // an empty cell is a cell too
    };
    for (const Case& c : cases) {
        clicks = 0;
        // The answer is 1 even for a click that hits no cell, so only the callback tells the cases
        // apart.
        EXPECT_EQ(hitGridView(view, &c.event), 1);
        EXPECT_EQ(clicks, c.clicks) << c.event.x << "," << c.event.y << " clicks " << c.event.clicks;
    }
    destroyGridView(view);
}
