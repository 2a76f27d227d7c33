// The colour palette window of the started program: its grid control of four
// swatches, the click answered with the warning tone, and its end, which
// gives back the swatch values (the sanitizer build reports any left).
#include <gtest/gtest.h>

#include "views/gridcontrol.h"
#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "platform/win/messages.h"
#include "platform/win/test.h"
#include "shell/palettewindow.h"
#include "shell/startup.h"

namespace {

// Every test gets its own program start and palette window. TearDown runs even when an ASSERT in
// SetUp fails, and the test body is then skipped.
class PaletteWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ASSERT_EQ(startProgram(), 1);
        palette = openPaletteWindow(120, 100);
        ASSERT_NE(palette, nullptr);
        grid = getPaletteGrid(palette);
        ASSERT_NE(grid, nullptr);
        // Messages left over from opening are handled here, before a test reads pixels or clicks.
        win::test::processPending();
    }
    void TearDown() override { endProgram(); }
    // Here y counts down from the top of the client area, but toDesktop takes it counted up from
    // the bottom: at height 100, y 21 becomes 78.
    gpi::Colour gridPixel(int32_t x, int32_t y) {
        return win::test::desktopPixel(win::test::toDesktop(grid->clientHwnd, {x, grid->client.h - 1 - y}));
    }
    QplWindow* palette = nullptr;
    QplWindow* grid = nullptr;
};

} // namespace

TEST_F(PaletteWindowTest, FourSwatchesFilledInsideTheirCells) {
    auto* control = static_cast<GridControl*>(grid->userData);
    ASSERT_NE(control, nullptr);
    int32_t rows, columns;
    getGridSize(control->model, &rows, &columns);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(getGridColumnWidth(control->model, 0), 80);
    // The probe at x 80, just past the 80 wide column, needs a client width of at least 81.
    ASSERT_GE(grid->client.w, 81);
    ASSERT_GE(grid->client.h, 81);
    const gpi::Colour colours[4] = {0xFF0000, 0x00A000, 0x0000FF, 0xFFFF00};
    for (int32_t r = 0; r < 4; ++r) {
        EXPECT_EQ(getGridRowHeight(control->model, r), 20);
        const int32_t top = 20 * r;
        const gpi::Colour c = colours[r];
        // The fill must reach all four inner corners: row 1 is probed at y 21 and 39, x 1 and 79.
        EXPECT_EQ(gridPixel(1, top + 1), c) << r;
        EXPECT_EQ(gridPixel(79, top + 1), c) << r;
        EXPECT_EQ(gridPixel(1, top + 19), c) << r;
        EXPECT_EQ(gridPixel(79, top + 19), c) << r;
        // The cell's edges at x 0, y top and x 80 must not take the swatch colour.
        EXPECT_NE(gridPixel(0, top + 10), c) << r;
        EXPECT_NE(gridPixel(40, top), c) << r;
        EXPECT_NE(gridPixel(80, top + 10), c) << r;
    }
}

TEST_F(PaletteWindowTest, AClickOnASwatchBeepsOnceAndIsAnswered) {
    win::test::clearTones();
    // 30 from the top falls in the second swatch, which spans 20 to 39.
    win::test::click(win::test::toDesktop(grid->clientHwnd, {40, grid->client.h - 1 - 30}));
    EXPECT_EQ(win::test::tones().size(), 1u);
    win::test::clearTones();
    // Sent straight to the palette, without a mouse click on the grid, the message must return 1
    // and sound one tone.
    EXPECT_EQ(sendWindowMessage(palette, gridmsg::clicked, 0, 0), 1);
    EXPECT_EQ(win::test::tones().size(), 1u);
    // Below the swatches the grid has no cell: no tone.
    win::test::clearTones();
    // The four rows end at 80, so 84 is below them; the guard keeps the click inside the client
    // area.
    if (grid->client.h > 85) {
        win::test::click(win::test::toDesktop(grid->clientHwnd, {40, grid->client.h - 1 - 84}));
        EXPECT_TRUE(win::test::tones().empty());
    }
}

TEST_F(PaletteWindowTest, ClosingGivesBackTheSwatchValues) {
    EXPECT_EQ(destroyWindow(palette), 1);
    win::test::processPending();
    // Null means that no window of the named type is left, so palette and grid must not be used
    // from here on.
    EXPECT_EQ(findWindow([](QplWindow* w, void*) -> int32_t { return w->type == qpltype::named; }, nullptr), nullptr);
}
