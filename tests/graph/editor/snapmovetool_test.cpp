// The snap-move tool driven with the pointer, its context menu and keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tool_fixture.h"
#include "framework/windows/undolist.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/snapmovetool.h"
#include "graph/editor/units.h"
#include "graph/model/elements/arcelement.h"
#include "graph/model/graphdocument.h"

namespace {

class SnapMoveTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // The scripted dialogs' timer class, registered anew with every
        // window system (each test has its own).
        win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
    }
    void startTool() {
        selectTool(frame, graphtool::pointer, 1);
        win::test::processPending();
        ASSERT_NE(snapMoveStateOf(d), nullptr);
    }
    SnapMoveState* state() { return snapMoveStateOf(d); }
    ArcElement* addArc(Point centre, int32_t rx, int32_t ry, int16_t start, int16_t end, bool filled) {
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        fill.kind = filled ? 1 : 0;
        const ArcParams p{centre.x, centre.y, rx, ry, start, end, 0, &line, &fill, nullptr};
        return reinterpret_cast<ArcElement*>(createElement(elementtype::ellipse, d, &p));
    }
    // The context gesture on a page point, then the menu entry `index`
    // (separators are skipped by the keys) chosen with the keyboard.
    void menuChoice(Point p, int index) {
        const win::Point on = onDesktop(p.x, p.y);
        win::test::queueMove(on);
        win::test::queueClick(on, 2);
        for (int i = 0; i <= index; ++i) win::test::queueKey(win::vk::down);
        win::test::queueKey(win::vk::enter);
        win::test::processPending();
    }
    // The desktop pixels of the square `radius` pixels about page point `p`.
    std::vector<gpi::Colour> pixelsAround(Point p, int32_t radius) {
        win::test::processPending();
        const win::Point o = onDesktop(p.x, p.y);
        std::vector<gpi::Colour> out;
        for (int32_t dy = -radius; dy <= radius; ++dy)
            for (int32_t dx = -radius; dx <= radius; ++dx) out.push_back(win::test::desktopPixel({o.x + dx, o.y + dy}));
        return out;
    }
    // The rectangle's top-left corner and the circle's centre as the two
    // points: the end point first lands on the circle's edge, the context
    // menu's centre entry moves it onto the centre.
    void cornerToCentre(Point corner, ArcElement* circle, Point edge) {
        clickAt(corner);
        ASSERT_NE(state(), nullptr);
        ASSERT_TRUE(state()->isSet[0]);
        EXPECT_EQ(state()->points[0], corner);
        clickAt(edge);
        ASSERT_TRUE(state()->isSet[1]);
        EXPECT_NE(state()->points[1], (Point{circle->cx, circle->cy})) << "a click snaps to the edge";
        // On the end point: the typed position, then the centre.
        menuChoice(state()->points[1], 1);
        ASSERT_NE(state(), nullptr);
        EXPECT_EQ(state()->points[1], (Point{circle->cx, circle->cy}));
        EXPECT_EQ(state()->elements[1], &circle->header);
    }
};

TEST_F(SnapMoveTest, TheCornerLandsOnTheCircleCentreAlongTheAxesTheKeyNames) {
    struct Case {
        const char* keys;
        bool horizontal, vertical;
    };
    const Case cases[] = {{"\r", true, true}, {"x", true, false}, {"Y", false, true}};
    const Point corner = px(-80, -60);
    RectElement* r = addRect(corner.x, corner.y, px(-40, -20).x, px(-40, -20).y);
    ArcElement* circle = addArc(px(60, 30), 25 * step, 25 * step, 0, 0, false);
    const Rect before = r->header.bounds;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        startTool();
        cornerToCentre(corner, circle, {circle->cx + circle->rx, circle->cy});
        if (k.keys[0] == '\r')
            key(win::vk::enter);
        else
            type(k.keys);
        EXPECT_EQ(state(), nullptr) << "the move ends the tool";
        EXPECT_EQ(d->tool, graphtool::pointer);
        const int32_t dx = k.horizontal ? circle->cx - corner.x : 0;
        const int32_t dy = k.vertical ? circle->cy - corner.y : 0;
        EXPECT_EQ(r->header.bounds.x, before.x + dx);
        EXPECT_EQ(r->header.bounds.y, before.y + dy);
        EXPECT_EQ(r->header.flags & elementflag::selected, elementflag::selected) << "the moved element is selected";
        EXPECT_EQ(circle->cx, px(60, 30).x) << "the target stays";
        // One undo step puts the rectangle back.
        undoStep(frame);
        win::test::processPending();
        EXPECT_EQ(r->header.bounds.x, before.x);
        EXPECT_EQ(r->header.bounds.y, before.y);
        deselectAll(d);
    }
}

TEST_F(SnapMoveTest, AMemberMovesItsTopLevelGroup) {
    RectElement* a = addRect(px(-80, -60).x, px(-80, -60).y, px(-60, -40).x, px(-60, -40).y);
    RectElement* b = addRect(px(-50, -60).x, px(-50, -60).y, px(-30, -40).x, px(-30, -40).y);
    GroupElement* g = groupTwo(&a->header, &b->header);
    deselectAll(d);
    ArcElement* circle = addArc(px(60, 30), 25 * step, 25 * step, 0, 0, false);
    const Rect before[3] = {a->header.bounds, b->header.bounds, g->header.bounds};
    startTool();
    // The start point on the second member's corner.
    cornerToCentre(px(-50, -60), circle, {circle->cx - circle->rx, circle->cy});
    key(win::vk::enter);
    const int32_t dx = circle->cx - px(-50, -60).x, dy = circle->cy - px(-50, -60).y;
    const Rect* after[3] = {&a->header.bounds, &b->header.bounds, &g->header.bounds};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i]->x, before[i].x + dx) << i;
        EXPECT_EQ(after[i]->y, before[i].y + dy) << i;
    }
    EXPECT_TRUE(g->header.flags & elementflag::selected);
}

// An end point on empty page area with grid snapping: the grid from the page
// corner takes it to the nearest grid point, a grid from the drag's start
// (the point itself) leaves it where it was clicked.
TEST_F(SnapMoveTest, AnEndPointOnEmptyPageAreaSnapsToTheGridFromThePageCorner) {
    const Point corner = px(-80, -60);
    RectElement* r = addRect(corner.x, corner.y, px(-40, -20).x, px(-40, -20).y);
    const Rect before = r->header.bounds;
    d->gridShown = 1;
    d->snapToGrid = 1;
    d->gridStepX = 1.0;
    const double gridStep = d->gridStepX * 10000.0;
    for (int16_t fromStart : {0, 1}) {
        SCOPED_TRACE(fromStart);
        d->snapFromStart = fromStart;
        startTool();
        clickAt(corner);
        ASSERT_TRUE(state()->isSet[0]);
        // A point well away from every grid line.
        const Point wanted = px(70, 50);
        const Point pixel = toDevice(wanted.x, wanted.y);
        Point clicked{};
        deviceToDocPoint(d, pixel.x, pixel.y, &clicked.x, &clicked.y);
        auto nearest = [&](int32_t v, int32_t origin) {
            return origin + int32_t(std::lround(std::round((v - origin) / gridStep) * gridStep));
        };
        const Point onGrid{nearest(clicked.x, d->pageX), nearest(clicked.y, d->pageY)};
        ASSERT_NE(onGrid, clicked) << "the click must lie off the grid";
        clickAt(wanted);
        ASSERT_TRUE(state()->isSet[1]);
        EXPECT_EQ(state()->elements[1], nullptr);
        EXPECT_EQ(state()->filled[1], 0);
        const Point expected = fromStart ? clicked : onGrid;
        EXPECT_EQ(state()->points[1], expected);
        key(win::vk::enter);
        EXPECT_EQ(r->header.bounds.x, before.x + expected.x - corner.x);
        EXPECT_EQ(r->header.bounds.y, before.y + expected.y - corner.y);
        undoStep(frame);
        win::test::processPending();
        EXPECT_EQ(r->header.bounds.x, before.x);
        deselectAll(d);
    }
}

TEST_F(SnapMoveTest, PressesThatFindNoSnapPointChangeNothing) {
    const Point corner = px(-80, -60);
    RectElement* r = addRect(corner.x, corner.y, px(-40, -20).x, px(-40, -20).y);
    const Rect before = r->header.bounds;
    startTool();
    // Empty page area with grid snapping off: neither point is set.
    clickAt(px(60, 40));
    ASSERT_NE(state(), nullptr);
    EXPECT_FALSE(state()->isSet[0]);
    clickAt(corner);
    ASSERT_TRUE(state()->isSet[0]);
    clickAt(px(60, 40));
    ASSERT_NE(state(), nullptr);
    EXPECT_FALSE(state()->isSet[1]);
    // Enter with one point ends the tool without a move; no undo step.
    key(win::vk::enter);
    EXPECT_EQ(state(), nullptr);
    EXPECT_EQ(r->header.bounds.x, before.x);
    EXPECT_EQ(r->header.bounds.y, before.y);
    EXPECT_EQ(peekUndoEntry(frame), nullptr);
}

TEST_F(SnapMoveTest, EscEndsADragWithThePointBackThenTheTool) {
    const Point corner = px(-80, -60);
    addRect(corner.x, corner.y, px(-40, -20).x, px(-40, -20).y);
    ArcElement* circle = addArc(px(60, 30), 25 * step, 25 * step, 0, 0, false);
    startTool();
    clickAt(corner);
    clickAt({circle->cx + circle->rx, circle->cy});
    ASSERT_TRUE(state()->isSet[1]);
    const Point end = state()->points[1];
    // Pressing on the end point's marker starts its drag; Esc puts it back.
    const win::Point on = onDesktop(end.x, end.y);
    win::test::movePointer(on);
    win::test::pressButton(on);
    win::test::movePointer(onDesktop(px(0, 0).x, px(0, 0).y));
    win::test::processPending();
    ASSERT_TRUE(state()->dragging);
    key(win::vk::esc);
    ASSERT_NE(state(), nullptr);
    EXPECT_FALSE(state()->dragging);
    EXPECT_EQ(state()->points[1], end);
    win::test::releaseButton(onDesktop(px(0, 0).x, px(0, 0).y));
    win::test::processPending();
    EXPECT_EQ(state()->points[1], end);
    // A drop beside every element with the grid off puts the point back too.
    win::test::movePointer(on);
    win::test::drag(on, onDesktop(px(0, 50).x, px(0, 50).y));
    win::test::processPending();
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(state()->points[1], end);
    key(win::vk::esc);
    EXPECT_EQ(state(), nullptr);
    EXPECT_EQ(d->tool, graphtool::pointer);
}

TEST_F(SnapMoveTest, APressAfterBothPointsIsThePointerToolsAgain) {
    const Point corner = px(-80, -60);
    RectElement* r = addRect(corner.x, corner.y, px(-40, -20).x, px(-40, -20).y, true);
    ArcElement* circle = addArc(px(60, 30), 25 * step, 25 * step, 0, 0, false);
    startTool();
    clickAt(corner);
    clickAt({circle->cx + circle->rx, circle->cy});
    ASSERT_TRUE(state()->isSet[1]);
    clickAt(px(-60, -40));
    EXPECT_EQ(state(), nullptr);
    EXPECT_TRUE(r->header.flags & elementflag::selected) << "the press selected the rectangle under it";
}

// The joining line stops 9/2 pixels (here 10 units) short of the end point,
// or half the distance short when the points are closer; coincident points
// give a line of length 0.
TEST(SnapMoveLine, StopsShortOfTheEndPoint) {
    struct Case {
        Point start, end, expected;
    };
    const Case cases[] = {
        {{0, 0}, {100, 0}, {90, 0}}, {{0, 0}, {0, -100}, {0, -90}}, {{0, 0}, {30, 40}, {24, 32}},
        {{5, 5}, {5, 12}, {5, 8}},   {{0, 0}, {3, 0}, {1, 0}},      {{7, -7}, {7, -7}, {7, -7}},
        {{0, 0}, {-9, 0}, {-4, 0}},
    };
    for (const Case& k : cases) {
        const Point got = snapMoveLineEnd(k.start, k.end, 10);
        EXPECT_EQ(got, k.expected) << k.end.x << "," << k.end.y;
    }
}

// The feedback on the view: the dotted line joins two points apart; when
// the end point is dragged onto the start point the two markers cancel on
// the screen and no line is drawn, so the view shows the page as it was.
TEST_F(SnapMoveTest, CoincidentPointsDrawNoLine) {
    const Point corner = px(-40, -30);
    addRect(corner.x, corner.y, px(0, 10).x, px(0, 10).y);
    ArcElement* circle = addArc(px(60, 30), 25 * step, 25 * step, 0, 0, false);
    const Point edge{circle->cx - circle->rx, circle->cy};
    const Point middle{(corner.x + edge.x) / 2, (corner.y + edge.y) / 2};
    const auto pageAtCorner = pixelsAround(corner, 12);
    const auto pageAtMiddle = pixelsAround(middle, 3);
    startTool();
    clickAt(corner);
    clickAt(edge);
    ASSERT_TRUE(state()->isSet[1]);
    EXPECT_NE(pixelsAround(middle, 3), pageAtMiddle) << "the joining line runs through the middle";
    dragFrom(state()->points[1], corner);
    ASSERT_NE(state(), nullptr);
    ASSERT_EQ(state()->points[1], state()->points[0]);
    ASSERT_EQ(state()->filled[1], state()->filled[0]);
    EXPECT_EQ(pixelsAround(corner, 12), pageAtCorner);
    EXPECT_EQ(pixelsAround(middle, 3), pageAtMiddle);
}

// The end point typed in the position dialog (the first entry of the end
// point's menu): the move takes the start point onto the typed place;
// Cancel keeps the end point.
TEST_F(SnapMoveTest, ATypedEndPositionIsWhereTheStartPointGoes) {
    const Point corner = px(-80, -60);
    RectElement* r = addRect(corner.x, corner.y, px(-40, -20).x, px(-40, -20).y);
    ArcElement* circle = addArc(px(60, 30), 25 * step, 25 * step, 0, 0, false);
    const Rect before = r->header.bounds;
    startTool();
    clickAt(corner);
    clickAt({circle->cx + circle->rx, circle->cy});
    ASSERT_TRUE(state()->isSet[1]);
    const Point end = state()->points[1];
    // Cancel: the end point stays on the circle.
    runScripted({[&](QplForm* f) {
                    setFormItemText(f, 4, "1");
                    win::sendMessage(formItemWindow(f, 17), win::bm::click, 0, 0);
                }},
                [&] {
                    menuChoice(end, 0);
                    return 0;
                });
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(state()->points[1], end);
    // OK: the end point is the typed place, shown first as the end point's.
    double shownX = 0, shownY = 0;
    const double typedX = 3.25, typedY = 4.5;
    runScripted({[&](QplForm* f) {
                    shownX = getFormItemNumber(f, 4);
                    shownY = getFormItemNumber(f, 7);
                    setFormItemNumber(f, 4, "%-.5g", typedX);
                    setFormItemNumber(f, 7, "%-.5g", typedY);
                    win::sendMessage(formItemWindow(f, 16), win::bm::click, 0, 0);
                }},
                [&] {
                    menuChoice(end, 0);
                    return 0;
                });
    double endXCm = 0, endYCm = 0;
    docPointToPageCm(d, end.x, end.y, &endXCm, &endYCm);
    EXPECT_NEAR(shownX, cmToCurrentUnit(d, endXCm), 1e-3 * std::max(1.0, std::abs(shownX)));
    EXPECT_NEAR(shownY, cmToCurrentUnit(d, endYCm), 1e-3 * std::max(1.0, std::abs(shownY)));
    Point typed{};
    pageCmToDocPoint(d, currentUnitToCm(d, typedX), currentUnitToCm(d, typedY), &typed.x, &typed.y);
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(state()->points[1], typed);
    EXPECT_EQ(state()->elements[1], nullptr);
    key(win::vk::enter);
    EXPECT_EQ(state(), nullptr);
    EXPECT_EQ(r->header.bounds.x, before.x + typed.x - corner.x);
    EXPECT_EQ(r->header.bounds.y, before.y + typed.y - corner.y);
}

} // namespace
