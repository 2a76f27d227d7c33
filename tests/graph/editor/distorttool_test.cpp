// The distort tool driven with the pointer: edge drags skew and resize,
// corner drags distort in perspective, one undo step exchanges the elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tool_fixture.h"
#include "framework/windows/undolist.h"
#include "graph/editor/toolselect.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/lineelement.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elements/rectelement.h"
#include "resources/stringids.h"

namespace {

// Simulated pointer drags on the view go through the real distort tool, and the tests compare the
// elements before and after. Each test builds and selects its elements, starts the tool, reads the
// selection's bounding box to find an edge or corner to grab, and drags from there. The drag
// helper gives back the page distance the pointer really covered, so expectations follow from that
// and not from the pixel count. Results are read as outline vertices where the shape matters and
// as raw record bytes where an exact copy matters.
class DistortToolTest : public ToolTest {
protected:
    // The flag goes back to 1 here so that a test which changed it leaves the same start for the
    // next one.
    void TearDown() override {
        askBeforeChartPartChange = 1;
        ToolTest::TearDown();
    }
    LineElement* addLine(Point a, Point b) {
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        const LineParams p{a.x, a.y, b.x, b.y, &line, nullptr};
        return reinterpret_cast<LineElement*>(createElement(elementtype::line, d, &p));
    }
    // A rectangle across the centre, selected, with the tool started.
    void startOnRect() {
        const Point a = px(-60, -40), b = px(60, 40);
        addRect(a.x, a.y, b.x, b.y);
        select(at(1));
        startTool();
    }
    void startTool() {
        selectTool(frame, graphtool::distort, -1);
        win::test::processPending();
    }
    // The box includes its far edge: the last coordinate inside is x + w - 1, so x = 100 with w =
    // 50 ends at 149. The tests derive right and bottom that way.
    Rect box() {
        Rect b{0, 0, 0, 0};
        unionSelectedBounds(d->elements, &b, 0);
        return b;
    }
    // The page point of a view pixel as the tool reads it.
    Point pageOf(const Point& device) {
        Point p{};
        deviceToDocPoint(d, device.x, device.y, &p.x, &p.y);
        return p;
    }
    // Drags by whole pixels from the pixel of page point `from`; the page
    // distance the pointer moved.
    Point dragBy(Point from, int32_t dx, int32_t dy) {
        // Both ends are whole pixels and are converted back to page points afterwards. Using
        // `from` itself would bring in the fraction lost when it was rounded to a pixel, and
        // comparisons with the result would be off by that much.
        const Point a = toDevice(from.x, from.y), b{a.x + dx, a.y + dy};
        win::test::movePointer(onView(v, a.x, a.y));
        win::test::drag(onView(v, a.x, a.y), onView(v, b.x, b.y));
        win::test::processPending();
        const Point pa = pageOf(a), pb = pageOf(b);
        return {pb.x - pa.x, pb.y - pa.y};
    }
    // The outline's vertices of the (converted) element at `position`.
    std::vector<Point> vertices(int32_t position) {
        GraphElement* e = at(position);
        // A plain resize can leave a rectangle, while a skewed or perspective outline needs free
        // vertices and is read as a polyline. Both forms come back as a point list, so callers
        // need not know which one the drag left.
        if (e->type == elementtype::rectangle) {
            const RectElement* r = reinterpret_cast<const RectElement*>(e);
            return {{r->xMin, r->yMin}, {r->xMax, r->yMin}, {r->xMax, r->yMax}, {r->xMin, r->yMax}};
        }
        // ASSERT_EQ cannot stand here, because it returns without a value and this function
        // returns a vector.
        EXPECT_EQ(e->type, elementtype::polyline);
        const auto* p = reinterpret_cast<const PolylineElement*>(e);
        const Point* points = polylinePoints(const_cast<PolylineElement*>(p));
        return std::vector<Point>(points, points + p->pointCount);
    }
    // The vertex nearest to a point.
    static Point nearest(const std::vector<Point>& points, Point to) {
        // Distance is the sum of the x and y differences, and the first of equally near points
        // wins. The list must not be empty, since the result of the search is dereferenced.
        return *std::min_element(points.begin(), points.end(), [&](const Point& a, const Point& b) {
            return std::abs(a.x - to.x) + std::abs(a.y - to.y) < std::abs(b.x - to.x) + std::abs(b.y - to.y);
        });
    }
    // The bytes are copied, so they stay comparable after the tool replaces or edits the record.
    // The length is part of the comparison, so a conversion to a longer record shows up too.
    std::vector<unsigned char> bytesOf(int32_t position) {
        const auto* e = static_cast<const unsigned char*>(getRecord(d->elements, position));
        return std::vector<unsigned char>(e, e + recordDataSize(e));
    }
    int countAsked() {
        int n = 0;
        for (StringId id : shownMessageIds()) n += id == ids::grapheditor::confirmChartPartChange ? 1 : 0;
        return n;
    }
};

TEST_F(DistortToolTest, TheTopEdgeDraggedSidewaysSkewsTheBlockAboutItsBottom) {
    const Point a = px(-60, -40), b = px(60, 40);
    addRect(a.x, a.y, b.x, b.y);
    // The line lies at half the rectangle's height, where it shows whether the skew is spread
    // evenly between the fixed bottom and the moved top.
    LineElement* middle = addLine(px(-60, 0), px(60, 0));
    select(at(1));
    select(at(2));
    startTool();
    const Rect start = box();
    // A copy by value, because the drag changes the element behind the pointer.
    const LineElement lineBefore = *middle;
    const Point moved = dragBy({start.x + start.w / 2, start.y}, 40, 0);
    ASSERT_GT(moved.x, 0);
    ASSERT_EQ(moved.y, 0);
    const std::vector<Point> after = vertices(1);
    const int32_t top = start.y, bottom = start.y + start.h - 1;
    EXPECT_EQ(nearest(after, {a.x, bottom}).x, a.x) << "the bottom stays";
    EXPECT_EQ(nearest(after, {b.x, bottom}).x, b.x);
    EXPECT_NEAR(nearest(after, {a.x + moved.x, top}).x, a.x + moved.x, 2) << "the top moves by d";
    EXPECT_NEAR(nearest(after, {b.x + moved.x, top}).x, b.x + moved.x, 2);
    // With no vertical movement every vertex must keep to one of the two original rows.
    for (const Point& p : after) EXPECT_TRUE(p.y == top || p.y == bottom);
    // Halfway up, about d / 2.
    EXPECT_NEAR(middle->x1 - lineBefore.x1, moved.x / 2.0, step);
    // The shift grows from 0 at the bottom to d at the top, so a line at mid-height moves by d /
    // 2, for example 400 for a d of 800. One `step` of rounding is allowed.
    EXPECT_NEAR(middle->x2 - lineBefore.x2, moved.x / 2.0, step);
    EXPECT_EQ(d->tool, graphtool::distort) << "the tool stays for the next drag";
}

TEST_F(DistortToolTest, TheRightEdgeDraggedRightWidensWithoutSkew) {
    startOnRect();
    const Rect start = box();
    // The pull is at right angles to the grabbed edge, so it has no part along the edge that could
    // skew the block.
    const Point moved = dragBy({start.x + start.w - 1, start.y + start.h / 2}, 30, 0);
    ASSERT_GT(moved.x, 0);
    const Rect after = box();
    EXPECT_EQ(after.x, start.x);
    EXPECT_EQ(after.y, start.y);
    EXPECT_EQ(after.h, start.h);
    EXPECT_NEAR(after.w, start.w + moved.x, 2);
    for (const Point& p : vertices(1)) EXPECT_TRUE(p.y == start.y || p.y == start.y + start.h - 1) << "no skew";
}

TEST_F(DistortToolTest, WithGridSnappingTheOutlineMovesInWholeStepsFromThePress) {
    startOnRect();
    d->gridShown = 1;
    d->snapToGrid = 1;
    d->snapFromStart = 1;
    int32_t gridStep = 0;
    int16_t fromStart = 0;
    getSnapGrid(d, &gridStep, &fromStart);
    ASSERT_GT(gridStep, 0);
    const Rect start = box();
    // A drag of 1.3 steps sideways and a third of one down, counted from
    // the press (the grid starts where the drag did).
    const int32_t pixels = gridStep * 13 / 10 / step, down = gridStep / 3 / step;
    // With a grid step of 1000 and a `step` of 20, for example, this is 65 pixels across and 16
    // down, or 1300 and 320 page units. Rounded to whole grid steps that makes one step across and
    // none down.
    dragBy({start.x + start.w / 2, start.y}, pixels, down);
    const std::vector<Point> after = vertices(1);
    const Rect moved = box();
    const int32_t shift = nearest(after, {start.x + gridStep, start.y}).x - start.x;
    EXPECT_EQ(shift, gridStep);
    EXPECT_EQ(moved.y, start.y) << "a third of a step down snaps back to the press";
}

TEST_F(DistortToolTest, AHorizontalCornerDragMovesOnlyThatCornerSideways) {
    startOnRect();
    const Rect start = box();
    const int32_t right = start.x + start.w - 1, bottom = start.y + start.h - 1;
    // The top-right corner is grabbed, so the opposite one, bottom-left, is the anchor.
    const Point moved = dragBy({start.x + start.w, start.y}, 40, 0);
    ASSERT_EQ(moved.y, 0);
    const std::vector<Point> after = vertices(1);
    // The second pass with no vertical movement moves nothing up or down.
    for (const Point& p : after) EXPECT_TRUE(p.y == start.y || p.y == bottom) << p.x << "," << p.y;
    EXPECT_NEAR(nearest(after, {right + moved.x, start.y}).x, right + moved.x, 2);
    EXPECT_EQ(nearest(after, {start.x, bottom}).x, start.x) << "the anchor stays";
    EXPECT_EQ(nearest(after, {right, bottom}).x, right);
}

TEST_F(DistortToolTest, EscDuringADragKeepsTheElementsAndTheTool) {
    startOnRect();
    const std::vector<unsigned char> before = bytesOf(1);
    const Rect start = box();
    const Point handle = toDevice(start.x + start.w / 2, start.y);
    win::test::movePointer(onView(v, handle.x, handle.y));
    win::test::pressButton(onView(v, handle.x, handle.y));
    win::test::movePointer(onView(v, handle.x + 40, handle.y));
    win::test::processPending();
    // Esc comes while the button is still down, so the release that follows must find no drag left
    // to finish.
    key(win::vk::esc);
    win::test::releaseButton(onView(v, handle.x + 40, handle.y));
    win::test::processPending();
    EXPECT_EQ(bytesOf(1), before);
    EXPECT_EQ(peekUndoEntry(frame), nullptr);
    EXPECT_EQ(d->tool, graphtool::distort);
    // The handles still take a drag.
    dragBy({start.x + start.w / 2, start.y}, 40, 0);
    // A changed record proves that the cancelled drag left the tool able to start another.
    EXPECT_NE(bytesOf(1), before);
}

TEST_F(DistortToolTest, UndoExchangesTheElementsBackExactlyAndRedoAgain) {
    startOnRect();
    const std::vector<unsigned char> before = bytesOf(1);
    const Rect start = box();
    // The horizontal part moves the left edge outwards, and the vertical part slides it along
    // itself while the right edge stays. That slide makes the box taller, which the check on the
    // height relies on.
    dragBy({start.x, start.y + start.h / 2}, -20, 30); // the left edge
    const Rect skewed = box();
    ASSERT_NE(skewed.h, start.h);
    // The corner is taken from the box after the first drag, since the original corner is no
    // longer where the tool offers it.
    dragBy({skewed.x + skewed.w, skewed.y + skewed.h}, 25, 15); // the bottom-right corner
    const std::vector<unsigned char> distorted = bytesOf(1);
    ASSERT_NE(distorted, before);
    // Two drags made two undo steps, so it takes two undos to reach the original bytes and two
    // redos to return.
    undoStep(frame);
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(bytesOf(1), before);
    redoStep(frame);
    redoStep(frame);
    win::test::processPending();
    EXPECT_EQ(bytesOf(1), distorted);
}

TEST_F(DistortToolTest, TheChartPartQuestionComesOnceBeforeAnyChange) {
    // Static, because the class table is given the row's address and may use it after this
    // function ends.
    static ElementClass partRow;
    // Copying the rectangle's class lets an element of the chart part type be handled just as a
    // rectangle is.
    partRow = *getElementClass(elementtype::rectangle);
    ASSERT_EQ(installElementClass(elementtype::chartPart, &partRow), 1);
    startOnRect();
    // The type is changed only after the element was created and selected as a rectangle.
    at(1)->type = elementtype::chartPart;
    askBeforeChartPartChange = 1;
    // Taken after the type change, which would otherwise count as a difference itself.
    const std::vector<unsigned char> before = bytesOf(1);
    const Rect start = box();
    // Refused: the resize of the edge drag does not happen either.
    clearShownMessages();
    setMessageAnswer(1);
    // The drag has a part along the edge and one across it, so both a skew and a resize are
    // pending when the question is refused.
    dragBy({start.x + start.w / 2, start.y}, 30, 20);
    EXPECT_EQ(countAsked(), 1);
    EXPECT_EQ(bytesOf(1), before);
    EXPECT_EQ(peekUndoEntry(frame), nullptr);
    // Agreed: a corner drag with both passes asks once.
    clearShownMessages();
    setMessageAnswer(0);
    dragBy({start.x + start.w, start.y + start.h}, 25, 15);
    EXPECT_EQ(countAsked(), 1);
    EXPECT_NE(bytesOf(1), before);
    EXPECT_NE(peekUndoEntry(frame), nullptr);
}

} // namespace
