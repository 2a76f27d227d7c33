// The grid control window: cell types and cells through its own messages,
// clicks reported to its owner as 562, and its painting.
#include "fixture.h"

#include <vector>

#include "views/gridcontrol.h"
#include "framework/windows/crossthread.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"

namespace {

// The mp1 and mp2 of every clicked message, kept at file scope because ownerHandler is a plain
// function with no fixture to reach. The vector outlives a test, so SetUp empties it.
std::vector<std::pair<intptr_t, intptr_t>> ownerHeard;
int ownerAnswer = 1;

int32_t ownerHandler(QplWindow*, int32_t msg, intptr_t mp1, intptr_t mp2) {
    if (msg == gridmsg::clicked) {
        ownerHeard.emplace_back(mp1, mp2);
        return ownerAnswer;
    }
    return 1;
}

int16_t releaseNothing(GridModel*, intptr_t) { return 1; }

// x and y are the cell's top left corner. The square starts 2 in from it, so a cell at 40, 20 is
// blue from 42 to 51 across and 22 to 31 down, which the pixel at 45, 25 checks.
int drawBlue(GridModel*, Vgc* vgc, int32_t x, int32_t y, intptr_t) {
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = {0, 0, 255, 0};
    setFillAttr(vgc, fill);
    drawRect(vgc, Rect{x + 2, y + 2, 10, 10});
    return 1;
}

constexpr GridCellType kBlue{.release = releaseNothing, .draw = drawBlue};

class GridControlTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        ownerHeard.clear();
        registerGridControl();
        owner = createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 7, "owner", ownerHandler, nullptr, 0);
        ASSERT_NE(owner, nullptr);
        Rect client{60, 60, 300, 200};
        showWindow(owner, &client);
        const Rect place{20, 30, 150, 100};
        // The control keeps the address of created and not just its value, so created is a fixture
        // member that lives as long as the test.
        grid = createClassWindow(owner, owner, 0, kGridControlClass, nullptr, &place, 5, &created);
        ASSERT_NE(grid, nullptr);
        win::test::processPending();
    }
    QplWindow* owner = nullptr;
    QplWindow* grid = nullptr;
    QplWindow* created = nullptr;
};

} // namespace

TEST_F(GridControlTest, CreationWritesTheWindowIntoTheCreationData) {
    EXPECT_EQ(created, grid);
    auto* control = static_cast<GridControl*>(grid->userData);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->window, grid);
    EXPECT_EQ(control->creationData, &created);
    EXPECT_EQ(control->view->view.w, 150);
    EXPECT_EQ(control->view->view.h, 100);
}

TEST_F(GridControlTest, OnlyASingleClickOnACellReachesTheOwner) {
    const int32_t type = sendWindowMessage(grid, gridmsg::addCellType, reinterpret_cast<intptr_t>(&kBlue), 0);
    ASSERT_EQ(type, 1);
    // Four cells of 40 by 20 make a grid 80 wide and 40 high, so x 100 and y 60 below lie outside
    // it.
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            const GridCellRecord cell{r, c, 40, 20, type, 0};
            ASSERT_EQ(sendWindowMessage(grid, gridmsg::setCell, reinterpret_cast<intptr_t>(&cell), 0), 1);
        }
    invalidateWindow(grid, nullptr);
    win::test::processPending();
    // The cells are painted where the model puts them.
    EXPECT_EQ(clientPixel(grid, 45, 25), 0x0000FFu);
    EXPECT_EQ(clientPixel(grid, 100, 25), 0xFFFFFFu);

    win::test::click(onClient(grid, 100, 10)); // beyond the last column
    win::test::click(onClient(grid, 10, 60));  // beyond the last row
    // The 2 is the button, not a count of clicks; doubleClick is a call of its own.
    win::test::click(onClient(grid, 10, 10), 2);
    // Points left of and above the client, as a captured mouse gives them.
    for (QplMouseEvent e : {QplMouseEvent{1, 1, 1, -3, 10, 0}, QplMouseEvent{1, 1, 1, 10, -3, 0}})
        EXPECT_EQ(sendWindowMessage(grid, qplmsg::mouseButton, reinterpret_cast<intptr_t>(&e), 0), 1);
    EXPECT_TRUE(ownerHeard.empty());
    // A double click: its first click is a single one, the second says nothing.
    win::test::doubleClick(onClient(grid, 10, 10));
    EXPECT_EQ(ownerHeard.size(), 1u);
    ownerHeard.clear();
    // This point is in row 1, column 1, yet the pair heard is 0, 0: the message says that a cell
    // was clicked, not which one.
    win::test::click(onClient(grid, 50, 30));
    ASSERT_EQ(ownerHeard.size(), 1u);
    EXPECT_EQ(ownerHeard[0], (std::pair<intptr_t, intptr_t>{0, 0}));
}

// A refused cell answers 0 but a refused type answers -1; an accepted type gives its number, 1 for
// the first.
TEST_F(GridControlTest, BadCellRecordsAreRefused) {
    const GridCellRecord negative{-1, 0, 10, 10, 0, 0};
    EXPECT_EQ(sendWindowMessage(grid, gridmsg::setCell, reinterpret_cast<intptr_t>(&negative), 0), 0);
    EXPECT_EQ(sendWindowMessage(grid, gridmsg::setCell, 0, 0), 0);
    EXPECT_EQ(sendWindowMessage(grid, gridmsg::addCellType, 0, 0), -1);
}
