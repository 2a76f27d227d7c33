// The list view in a document window, driven by mouse and keys on the
// headless presenter: layout of the cells, selection by click, Shift and
// Ctrl, keys, drags, activation, context menus, scrolling, painting and
// running out of memory.
#include "fixture.h"

#include <vector>

#include "framework/base/alert.h"
#include "framework/resources/systemvalues.h"
#include "views/listview.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "platform/win/messages.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"

namespace {

// For a selection, an activation or a drag, a is the item's index and b the item itself; for a
// context menu b is the point, with x in the high 16 bits and y in the low. The == lets whole
// vectors be compared.
struct Event {
    int32_t code;
    intptr_t a, b;
    bool operator==(const Event&) const = default;
};
std::vector<Event> events;
std::vector<int32_t> painted;

int16_t recordEvent(QplListView*, int32_t code, intptr_t a, intptr_t b) {
    if (code >= listevent::selected && code <= listevent::contextMenu) events.push_back({code, a, b});
    return 0;
}

// A grey square in each cell, so that the picture shows where the cells are.
void paintSquare(QplListView* v, int32_t index, int16_t x, int16_t y, int16_t, void*) {
    painted.push_back(index);
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = {150, 150, 150, 0};
    setFillAttr(v->vgc, fill);
    // The square covers 4 to 23 across and 4 to 11 down in the cell. The rest is left to the list,
    // and 150 is the 0x96 that the pixel checks expect.
    drawRect(v->vgc, Rect{x + 4, y + 4, 20, 8});
}

void* itemOf(int32_t index) { return reinterpret_cast<void*>(static_cast<intptr_t>(1000 + index)); }

class ListViewTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        events.clear();
        painted.clear();
    }
    // An allocation failure still armed when an assertion ends a test early would hit the
    // teardown, so it is disarmed first.
    void TearDown() override {
        failAllocation(0);
        ViewsTest::TearDown();
    }
    // Returns null when the list cannot be made, and each test asserts on it. The callbacks and
    // the cell size go in before the items, and redrawing is off while they are appended.
    QplListView* openList(int32_t count, Rect client, int16_t multi = 1) {
        QplListView* v = createListView(nullptr, 0x1 | 0x10 | 0x40, 77, nullptr);
        if (!v) return nullptr;
        v->eventCallback = recordEvent;
        v->paintItem = paintSquare;
        v->multiSelect = multi;
        setListViewCellSize(v, 80, 16);
        setListViewRedraw(v, 0);
        for (int32_t i = 0; i < count; ++i) appendListViewItem(v, itemOf(i));
        setListViewRedraw(v, 1);
        refreshListView(v);
        showWindow(v->window, &client);
        win::test::processPending();
        return v;
    }
    // The middle of an item's cell on the desktop.
    win::Point cellPoint(QplListView* v, int32_t index, int32_t dx = 0, int32_t dy = 0) {
        // The cell rectangle is already in client coordinates, with the scrolling taken off; dx
        // and dy move the point away from the middle.
        Rect r = getListViewCellRect(v, index);
        return onClient(v->window, r.x + r.w / 2 + dx, r.y + r.h / 2 + dy);
    }
    std::vector<int32_t> selected(QplListView* v) {
        std::vector<int32_t> out;
        for (int32_t i = findSelectedListViewItem(v, 0); i >= 0; i = findSelectedListViewItem(v, i + 1))
            out.push_back(i);
        return out;
    }
    std::vector<Event> eventsOf(int32_t code) {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.code == code) out.push_back(e);
        return out;
    }
};

} // namespace

TEST_F(ListViewTest, CellsFillTheRowAndAWiderClientTakesMorePerRow) {
    QplListView* v = openList(10, {40, 40, 250, 120});
    ASSERT_NE(v, nullptr);
    // 250 / 80 gives 3 whole cells a row, so 10 items take 4 rows; at 330 wide it is 4 cells and 3
    // rows.
    EXPECT_EQ(v->itemsPerRow, 3);
    EXPECT_EQ(v->window->canvasHeight, 4 * 16);
    EXPECT_EQ(clientPixel(v->window, 165, 20), 0x969696u) << "item 5 at column 2, row 1";
    Rect r = getListViewCellRect(v, 5);
    EXPECT_EQ(r.x, 160);
    EXPECT_EQ(r.y, 16);
    painted.clear();
    Rect wider{40, 40, 330, 120};
    setWindowRect(v->window, &wider);
    win::test::processPending();
    EXPECT_EQ(v->itemsPerRow, 4);
    EXPECT_EQ(v->window->canvasHeight, 3 * 16);
    EXPECT_NE(std::find(painted.begin(), painted.end(), 3), painted.end()) << "redrawn";
    EXPECT_EQ(clientPixel(v->window, 245, 5), 0x969696u) << "item 3 moved up to row 0";
    EXPECT_EQ(clientPixel(v->window, 5, 37), 0x969696u) << "item 8 starts row 2";
}

TEST_F(ListViewTest, AClickBelowTheLastItemDeselectsAll) {
    QplListView* v = openList(5, {40, 40, 250, 120});
    ASSERT_NE(v, nullptr);
    win::test::click(cellPoint(v, 1));
    win::test::click(cellPoint(v, 3), 1, win::kc::ctrl);
    EXPECT_EQ(selected(v), (std::vector<int32_t>{1, 3}));
    // Five items fill two rows, down to 31. Row 60 / 16 = 3 and column 0 give the place 3 * 3 + 0
    // = 9, so current can be larger than any index and must be checked before it is used as one.
    win::test::click(onClient(v->window, 10, 60));
    EXPECT_TRUE(selected(v).empty());
    EXPECT_EQ(v->current, 9) << "the place clicked, past the last item";
}

TEST_F(ListViewTest, ShiftClickBeforeTheAnchorSelectsUpToItAndClearsWhatFollows) {
    QplListView* v = openList(9, {40, 40, 250, 120});
    ASSERT_NE(v, nullptr);
    for (int32_t i : {0, 7, 8, 5}) win::test::click(cellPoint(v, i), 1, win::kc::ctrl);
    EXPECT_EQ(selected(v), (std::vector<int32_t>{0, 5, 7, 8}));
    EXPECT_EQ(v->anchor, 5);
    // Before the anchor, the range 3 to 5 is selected and 7 and 8 go, but 0 stays. The Shift click
    // on 7 works the other way: 0, 3 and 4 go.
    win::test::click(cellPoint(v, 3), 1, win::kc::shift);
    EXPECT_EQ(selected(v), (std::vector<int32_t>{0, 3, 4, 5}));
    EXPECT_EQ(v->anchor, 5) << "the anchor stays";
    EXPECT_EQ(v->current, 3);
    // After the anchor: everything before the anchor goes.
    win::test::click(cellPoint(v, 7), 1, win::kc::shift);
    EXPECT_EQ(selected(v), (std::vector<int32_t>{5, 6, 7}));
    // Ctrl toggles.
    win::test::click(cellPoint(v, 6), 1, win::kc::ctrl);
    EXPECT_EQ(selected(v), (std::vector<int32_t>{5, 7}));
    // Without multiple selection Shift is a plain click.
    v->multiSelect = 0;
    win::test::click(cellPoint(v, 1), 1, win::kc::shift);
    EXPECT_EQ(selected(v), (std::vector<int32_t>{1}));
}

TEST_F(ListViewTest, KeysMoveTheCurrentItemAndScroll) {
    QplListView* v = openList(40, {40, 40, 250, 64});
    ASSERT_NE(v, nullptr);
    focusWindow(v->window);
    EXPECT_EQ(v->current, -1);
    // Down adds a row of 3 to current: from -1, no item, it lands on 2, not 0, and then on 5. Up
    // from 2 would give -1, so it does nothing.
    win::test::pressKey(win::vk::down);
    EXPECT_EQ(v->current, 2);
    EXPECT_EQ(selected(v), (std::vector<int32_t>{2}));
    win::test::pressKey(win::vk::up);
    EXPECT_EQ(v->current, 2) << "no row above";
    win::test::pressKey(win::vk::down);
    EXPECT_EQ(v->current, 5);
    // 40 items take 14 rows, 224 high, in a client of 64, so item 39 can only be seen after
    // scrolling.
    win::test::pressKey(win::vk::end);
    EXPECT_EQ(v->current, 39);
    EXPECT_EQ(selected(v), (std::vector<int32_t>{39}));
    EXPECT_GT(v->window->scrollY, 0) << "scrolled into view";
    Rect cell = getListViewCellRect(v, 39);
    EXPECT_EQ(isRectInside(cell, v->window->view), 1);
    win::test::pressKey(win::vk::home);
    EXPECT_EQ(v->current, 0);
    EXPECT_EQ(v->window->scrollY, 0);
    // The selection runs from item 0, where Home put it, to the new current item, so going left
    // again gives up item 2.
    win::test::pressKey(win::vk::right, win::kc::shift);
    win::test::pressKey(win::vk::right, win::kc::shift);
    EXPECT_EQ(selected(v), (std::vector<int32_t>{0, 1, 2}));
    win::test::pressKey(win::vk::left, win::kc::shift);
    EXPECT_EQ(selected(v), (std::vector<int32_t>{0, 1}));
    win::test::pressKey(win::vk::pageDown);
    EXPECT_EQ(v->window->scrollY, v->window->view.h);
    EXPECT_EQ(v->current, 1) << "paging moves no item";
    win::test::pressKey(win::vk::pageUp);
    EXPECT_EQ(v->window->scrollY, 0);
    events.clear();
    win::test::pressKey(win::vk::enter);
    EXPECT_EQ(eventsOf(listevent::activate), (std::vector<Event>{{101, 1, 1001}}));
}

TEST_F(ListViewTest, ADragStartsOnlyAfterTwoPelsBothWays) {
    QplListView* v = openList(6, {40, 40, 250, 120});
    ASSERT_NE(v, nullptr);
    const int button = static_cast<int>(getSystemMetric(6));
    win::test::pressButton(cellPoint(v, 4), button);
    // Each distance is counted from the press: 1, -1 is too short, 12, 0 has no vertical part, and
    // 2, -2 is enough in both directions.
    win::test::movePointer(cellPoint(v, 4, 1, -1));
    win::test::movePointer(cellPoint(v, 4, 12, 0));
    EXPECT_TRUE(eventsOf(listevent::dragStart).empty()) << "one pel, then purely horizontal";
    win::test::movePointer(cellPoint(v, 4, 2, -2));
    EXPECT_EQ(eventsOf(listevent::dragStart), (std::vector<Event>{{102, 4, 1004}}));
    EXPECT_EQ(selected(v), (std::vector<int32_t>{4}));
    // Tracking ends when the drag starts, not at the release, so the handler is gone while the
    // button is still down.
    EXPECT_EQ(v->window->overrideHandler, nullptr);
    win::test::releaseButton(cellPoint(v, 4, 2, -2), button);
    EXPECT_EQ(eventsOf(listevent::dragStart).size(), 1u);
}

TEST_F(ListViewTest, DoubleClickEnterAndTheContextMenuGesture) {
    QplListView* v = openList(6, {40, 40, 250, 120});
    ASSERT_NE(v, nullptr);
    win::test::doubleClick(cellPoint(v, 4));
    EXPECT_EQ(eventsOf(listevent::activate), (std::vector<Event>{{101, 4, 1004}}));
    events.clear();
    win::test::doubleClick(onClient(v->window, 100, 80)); // past the last item
    EXPECT_TRUE(eventsOf(listevent::activate).empty());
    events.clear();
    win::test::click(onClient(v->window, 170, 21), 2);
    // The menu gesture reports the pointer's own pixel.
    const intptr_t point = (170 << 16) | 21;
    EXPECT_EQ(eventsOf(listevent::contextMenu), (std::vector<Event>{{104, 5, point}}));
}

TEST_F(ListViewTest, EverySelectionCallIsReportedEvenWithoutAChange) {
    QplListView* v = openList(3, {40, 40, 250, 120});
    ASSERT_NE(v, nullptr);
    // Item 1 was not selected, so this changes nothing, yet it is reported. An index out of range
    // answers 0 and reports nothing.
    EXPECT_EQ(setListViewItemSelected(v, 1, 0, 0), 1);
    EXPECT_EQ(events, (std::vector<Event>{{100, 1, 1001}}));
    EXPECT_EQ(setListViewItemSelected(v, 3, 1, 0), 0);
    EXPECT_EQ(setListViewItemSelected(v, -1, 1, 0), 0);
    EXPECT_EQ(events.size(), 1u);
    // The ends may come in reverse and lie beyond the list: 5 to -2 is cut to items 0 to 2. The
    // answer of 2 is not the number of items selected, which is 3.
    EXPECT_EQ(setListViewRangeSelected(v, 1, 5, -2), 2);
    EXPECT_EQ(selected(v), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(countSelectedListViewItems(v), 3);
    EXPECT_EQ(getListViewItem(v, 3), nullptr);
    EXPECT_EQ(getListViewItem(v, 2), itemOf(2));
}

TEST_F(ListViewTest, DeletingTheLastItemOfAScrolledListPullsTheScrollBack) {
    QplListView* v = openList(30, {40, 40, 100, 100});
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->itemsPerRow, 1);
    EXPECT_EQ(v->window->canvasHeight, 480);
    // The scroll is cut to the canvas less the client, 480 - 100 = 380. One row of 16 fewer makes
    // that 364, and the list has to follow or it would show a strip below its canvas.
    scrollWindow(v->window, 0, 1000);
    win::test::processPending();
    ASSERT_EQ(v->window->scrollY, 380);
    EXPECT_EQ(deleteListViewItem(v, 29), 1);
    EXPECT_EQ(v->window->canvasHeight, 464);
    EXPECT_EQ(v->window->scrollY, 364);
    win::test::processPending();
    Rect last = getListViewCellRect(v, 28);
    EXPECT_EQ(last.y + last.h, 100) << "the canvas bottom meets the client bottom";
    while (getListViewCount(v) > 0) deleteListViewItem(v, getListViewCount(v) - 1);
    EXPECT_EQ(v->window->canvasHeight, 0);
    EXPECT_EQ(v->window->scrollY, 0);
}

TEST_F(ListViewTest, TwoSelectedCellsLookAsTheyShould) {
    QplListView* v = openList(7, {40, 40, 250, 60});
    ASSERT_NE(v, nullptr);
    win::test::click(cellPoint(v, 1));
    win::test::click(cellPoint(v, 5), 1, win::kc::ctrl);
    win::test::processPending();
    // Inverted: the white cell black, the grey square its complement.
    EXPECT_EQ(clientPixel(v->window, 82, 2), 0x000000u);
    // Inverting 150 gives 255 - 150 = 105, which is 0x69.
    EXPECT_EQ(clientPixel(v->window, 90, 8), 0x696969u);
    EXPECT_EQ(clientPixel(v->window, 2, 2), 0xFFFFFFu);
    gpi::Surface* shot = clientPicture(v->window);
    const std::string golden = std::string(QAVO_FIXTURES) + "/framework/list_view.png";
    // With the variable set, the picture just taken is saved as the golden one and then compared
    // with itself, so it is for recording only.
    if (std::getenv("QAVO_WRITE_GOLDEN")) gpi::saveSurfacePng(shot, golden);
    gpi::Surface* expected = gpi::loadSurfacePng(golden);
    ASSERT_NE(expected, nullptr) << golden;
    ASSERT_EQ(gpi::surfaceWidth(expected), gpi::surfaceWidth(shot));
    ASSERT_EQ(gpi::surfaceHeight(expected), gpi::surfaceHeight(shot));
    EXPECT_LE(shareOff(shot, expected, 0, 0), 0.001);
    EXPECT_GT(shareOff(shot, expected, 1, 0), 0.001) << "the comparison sees a shift of one pel";
    gpi::destroySurface(expected);
    gpi::destroySurface(shot);
}

TEST_F(ListViewTest, OutOfMemoryOnInsertionOrTrackingLeavesTheListAsItWas) {
    QplListView* v = openList(16, {40, 40, 250, 120});
    ASSERT_NE(v, nullptr);
    win::test::click(cellPoint(v, 2));
    clearShownMessages();
    // Arms a failing allocation. A 17th item would still fit in the sixth row, so the canvas
    // height alone would not show a wrong insertion; the count does.
    failAllocation(1);
    EXPECT_EQ(appendListViewItem(v, itemOf(16)), 0);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::framework::outOfMemory}));
    EXPECT_EQ(getListViewCount(v), 16);
    EXPECT_EQ(v->window->canvasHeight, 6 * 16);
    clearShownMessages();
    // Armed again for the press, which needs memory to track the mouse. When that fails, the click
    // must not select item 4 or leave a handler behind.
    failAllocation(1);
    win::test::click(cellPoint(v, 4));
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::framework::outOfMemory}));
    EXPECT_EQ(selected(v), (std::vector<int32_t>{2}));
    EXPECT_EQ(v->window->overrideHandler, nullptr);
    failAllocation(0);
    EXPECT_EQ(appendListViewItem(v, itemOf(16)), 1);
    EXPECT_EQ(getListViewItem(v, 16), itemOf(16));
}
