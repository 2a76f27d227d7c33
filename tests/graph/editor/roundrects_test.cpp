// Rounded rectangles in the graph window: the drag that creates them with a
// fifth of the smaller side as radius, the radius as drawn, quarter turns in
// place and other turns through a polyline, and the corner radius edited
// by its four handles.
#include <vector>

#include "tool_fixture.h"
#include "graph/editor/snapping.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/radiusedit.h"
#include "graph/editor/units.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elements/roundrectelement.h"
#include "graphics/geometry.h"

// Drives rounded rectangles through creation, turning and radius editing, and reads the resulting
// elements back from the fixture's document. Pixel offsets become document points with px, and
// onDesktop turns those into the places where pointer events go. Results are read by position
// after pending messages have been processed, since an operation may leave another element in that
// place. The radius mode is state outside the document: it is entered by a double click or through
// editElementProperties, and each test that enters it also leaves it before it ends.
class RoundRectsTest : public ToolTest {
protected:
    // Esc and the pending messages come before the base teardown, so that the mode ends while the
    // fixture still exists.
    void TearDown() override {
        // A failed check must not leave the radius mode to the next test.
        if (radiusEditElement()) win::test::pressKey(win::vk::esc);
        win::test::processPending();
        ToolTest::TearDown();
    }

public:
    // Positions count from 1. The cast checks nothing, so where the type is in doubt a test
    // asserts header.type before it reads any other field.
    RoundRectElement* roundAt(int32_t position) { return reinterpret_cast<RoundRectElement*>(at(position)); }
};

// Both sides have to reach the minimum: 80 by 3 pixels fails just as 3 by 80 does. Every case
// starts and ends with an empty document, which the count checks rely on.
TEST_F(RoundRectsTest, ADragCreatesOneAboveTheMinimumInBothDirections) {
    struct Case {
        const char* what;
        Point to; // pixel offset from the start
        bool created;
    } cases[] = {
        {"both sides above the minimum", {50, 30}, true},
        {"long in x, short in y", {80, 3}, false},
        {"short in x, long in y", {3, 80}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Going to a device pixel and back gives the document point that belongs exactly to a
        // pixel, so the start handed to the creation and the pointer position agree.
        const Point pixel = toDevice(px(0, 0).x, px(0, 0).y);
        Point start{};
        deviceToDocPoint(d, pixel.x, pixel.y, &start.x, &start.y);
        win::test::movePointer(onDesktop(start.x, start.y));
        // This call takes the place of a button press, so only moves and a release follow. With 5
        // * step as its last argument, a side of 3 pixels is too short and one of 30 is enough.
        ASSERT_EQ(startElementCreation(elementtype::roundRect, d, 1, start.x, start.y, 5 * step), 1);
        const Point end = px(k.to.x, k.to.y);
        win::test::movePointer(onDesktop(px(k.to.x / 2, k.to.y / 2).x, px(k.to.x / 2, k.to.y / 2).y));
        win::test::movePointer(onDesktop(end.x, end.y));
        win::test::releaseButton(onDesktop(end.x, end.y));
        win::test::processPending();
        // The pointer must be given back after a rejected drag too, so this check comes before the
        // branch.
        EXPECT_EQ(v->overrideHandler, nullptr);
        if (!k.created) {
            EXPECT_EQ(count(), 0);
            continue;
        }
        ASSERT_EQ(count(), 1);
        RoundRectElement* r = roundAt(1);
        ASSERT_EQ(r->header.type, elementtype::roundRect);
        const int32_t w = r->xMax - r->xMin, h = r->yMax - r->yMin;
        EXPECT_NEAR(w, 50 * step, 2 * step);
        EXPECT_NEAR(h, 30 * step, 2 * step);
        // The expected radius comes from the measured sides, because these may differ from 50 and
        // 30 pixels by up to two steps. The division drops the remainder.
        EXPECT_EQ(r->radius, std::min(w, h) / 5) << "a fifth of the smaller side";
        // Empties the document again, as the next case expects a count of 0.
        removeElement(d, at(1));
    }
}

// For 1000 by 600 the limit is 300, so 400 becomes 300 while 100 stays. A radius of -5 is raised
// to 1, but with a height of 0 the limit itself is 0 and wins over that minimum.
TEST_F(RoundRectsTest, TheRadiusIsDrawnAtMostHalfTheSmallerSide) {
    struct Case {
        int32_t radius, w, h, drawn;
    } cases[] = {
        {100, 1000, 600, 100}, {400, 1000, 600, 300}, {300, 1000, 600, 300}, {-5, 1000, 600, 1}, {50, 1000, 0, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(clampCornerRadius(k.radius, 0, 0, k.w, k.h), k.drawn) << k.radius << " in " << k.w << "x" << k.h;
}

// Turns are given in tenths of a degree, the fill angle in whole degrees: a turn of 900 adds 90 to
// the fill's 300, and 390 wraps to 30.
TEST_F(RoundRectsTest, QuarterTurnsStayInPlaceOtherTurnsMakeAPolyline) {
    ElementLineAttr line{};
    line.packed = linebits::pack(0, 0, 1, 1);
    ElementFillAttr fill{};
    fill.kind = 1;
    fill.angle = 300;
    const RoundRectParams p{px(0, 0).x, px(0, 0).y, px(60, 20).x, px(60, 20).y, 5 * step, &line, &fill, "R"};
    ASSERT_NE(createElement(elementtype::roundRect, d, &p), nullptr);
    Rotation quarter{};
    initRotation(px(0, 0).x, px(0, 0).y, 900, &quarter);
    ASSERT_EQ(rotateElement(d, at(1), &quarter), 1);
    // Looked up again, because a turn may leave a different element at this position, as the
    // second turn below does.
    RoundRectElement* r = roundAt(1);
    ASSERT_EQ(r->header.type, elementtype::roundRect);
    EXPECT_EQ(r->fill.angle, 30) << "(300 + 90) modulo 360";
    // The 60 by 20 pixel box now stands upright, so width and height have changed places, give or
    // take two units for rounding.
    EXPECT_NEAR(r->xMax - r->xMin, 20 * step, 2);
    EXPECT_NEAR(r->yMax - r->yMin, 60 * step, 2);
    EXPECT_LE(r->xMin, r->xMax);
    Rotation eighth{};
    // At 45 degrees the sides no longer run along the axes, so minimum and maximum coordinates
    // cannot describe the shape any more. The polyline that replaces it has a fixed number of
    // points and keeps the name.
    initRotation(px(0, 0).x, px(0, 0).y, 450, &eighth);
    ASSERT_EQ(rotateElement(d, at(1), &eighth), 1);
    ASSERT_EQ(at(1)->type, elementtype::polyline);
    auto* polyline = reinterpret_cast<PolylineElement*>(at(1));
    EXPECT_EQ(polyline->pointCount, kRoundRectPoints);
    EXPECT_STREQ(polylineName(polyline), "R");
}

namespace {

// Sets the radius directly, without the fifth that a drag would give, so tests can choose it
// freely. The element has no name and a zeroed fill.
RoundRectElement* addRoundRect(GraphDocument* d, Point a, Point b, int32_t radius) {
    ElementLineAttr line{};
    line.packed = linebits::pack(0, 0, 1, 1);
    ElementFillAttr fill{};
    const RoundRectParams p{a.x, a.y, b.x, b.y, radius, &line, &fill, nullptr};
    return reinterpret_cast<RoundRectElement*>(createElement(elementtype::roundRect, d, &p));
}

} // namespace

// The box is 60 by 40 pixels, so the radius can grow to 20. The three drags run in one radius mode
// on the same element, and each begins where the one before left the handles.
TEST_F(RoundRectsTest, AHandleDraggedPastTheCentreStopsAtHalfTheSmallerSide) {
    // Matters only for the status text checked near the end.
    d->unit = 1; // cm
    addRoundRect(d, px(0, 0), px(60, 40), 5 * step);
    repaint(v);
    // A double click on the outline starts the radius mode.
    doubleClickAt(px(30, 0));
    ASSERT_EQ(radiusEditElement(), at(1));
    EXPECT_EQ(d->tool, graphtool::nodeEdit);
    RoundRectElement* r = roundAt(1);
    // Handles lie one radius in from both sides: at radius 10 the top-right one is at (60 - 10,
    // 10), at radius 15 the bottom-right one at (60 - 15, 40 - 15). Changing the order or a radius
    // therefore moves the next start. The new radius is the larger distance from the corner: (45,
    // 12) is 15 and 12 away from the top right, giving 15. The last drag would give 80 and is held
    // at 20.
    struct Case {
        const char* what;
        Point handle; // the circle centre the drag starts on
        Point to;
        int32_t radius;
    } cases[] = {
        {"top-left inward by 10", {5, 5}, {5, 10}, 10 * step},
        {"top-right, further in x than in y", {50, 10}, {45, 12}, 15 * step},
        {"bottom-right past the centre", {45, 25}, {-20, -30}, 20 * step},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Point from = px(k.handle.x, k.handle.y), to = px(k.to.x, k.to.y);
        win::test::movePointer(onDesktop(from.x, from.y));
        win::test::pressButton(onDesktop(from.x, from.y));
        win::test::movePointer(onDesktop(to.x, to.y));
        win::test::releaseButton(onDesktop(to.x, to.y));
        win::test::processPending();
        r = roundAt(1);
        EXPECT_NEAR(r->radius, k.radius, step);
        EXPECT_EQ(editedCornerRadius(), r->radius);
    }
    // Exact here, unlike the tolerance of one step in the loop, because the limit follows from the
    // box and not from the pointer's pixel.
    EXPECT_EQ(r->radius, 20 * step) << "half the smaller side";
    EXPECT_EQ(formatRadiusStatus(d, kUnitsPerCm / 2), "r=0.5000 cm");
    // A press beside the handles ends the mode; one undo step for all of it.
    win::test::click(onDesktop(px(90, 70).x, px(90, 70).y));
    win::test::processPending();
    EXPECT_EQ(radiusEditElement(), nullptr);
    EXPECT_EQ(v->overrideHandler, nullptr);
    // A single undo leads from 20 pixels straight back to the 5 the element was created with, past
    // the two radii in between.
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(roundAt(1)->radius, 5 * step);
}

// Two handles coincide when the radius is half a side. In the 40 by 60 box with radius 20, the
// left and right circle centres both lie at x = 20, while y is 20 or 40, which leaves two handles.
// In the square all four meet in one.
TEST_F(RoundRectsTest, CoincidingHandlesAreDrawnOnce) {
    struct Case {
        const char* what;
        Point corner; // the far corner in pixels from the centre
        int32_t radius;
        size_t handles;
    } cases[] = {
        {"radius below half of both sides", {60, 40}, 5, 4},
        {"half the width of a tall box", {40, 60}, 20, 2},
        {"half of both sides of a square", {40, 40}, 20, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Left of the view's centre, where the page ends.
        const Point a = px(-100, -20), b = px(k.corner.x - 100, k.corner.y - 20);
        EXPECT_EQ(radiusHandlePoints(a.x, a.y, b.x, b.y, k.radius * step).size(), k.handles);
        RoundRectElement* r = addRoundRect(d, a, b, k.radius * step);
        repaint(v);
        // Starts the radius mode without a double click, so the outline need not be hit.
        ASSERT_EQ(editElementProperties(d, &r->header, 0), 1);
        win::test::processPending();
        // Every handle shows: none is drawn a second time and so erased.
        // Looked at off its centre, where the radius lines do not cross it.
        for (const Point& h : radiusHandlePoints(r->xMin, r->yMin, r->xMax, r->yMax, k.radius * step)) {
            const Point p = toDevice(h.x, h.y);
            EXPECT_NE(viewPixel(v, p.x + 2, p.y + 2), 0xFFFFFFu) << "handle at " << p.x << "," << p.y;
        }
        // The mode has to end before the element it edits is removed.
        win::test::pressKey(win::vk::esc);
        win::test::processPending();
        EXPECT_EQ(radiusEditElement(), nullptr);
        removeElement(d, at(1));
        repaint(v);
    }
}
