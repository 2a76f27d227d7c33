// Edits of the selection's paths: mirroring about the centre lines of the
// box (every kind turns over in place, twice restores every element),
// joining two paths at their nearest ends and merging several into one
// polyline of several figures, each one undo step; the nearest ends and
// the reversal of a path.
#include <vector>

#include "editing_fixture.h"
#include "graph/editor/pathedits.h"
#include "graph/model/elements/lineelement.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elements/roundrectelement.h"
#include "graph/editor/selection.h"

// Adds a snapshot of the document's geometry to the editing fixture. A test takes one before an
// edit and compares it with those taken after the edit, its undo and its redo.
class PathEditsTest : public EditingTest {
protected:
    // Every point that defines an element, in list order.
    std::vector<int32_t> geometry() {
        // Each element's type goes in ahead of its coordinates, so a changed kind or order shows
        // up too. Selection, names, line and fill attributes and polyline flags are left out, so
        // equal snapshots say nothing about them.
        std::vector<int32_t> out;
        // Element positions count from 1, and the last one is count() itself.
        for (int32_t i = 1; i <= count(); ++i) {
            GraphElement* e = at(i);
            out.push_back(e->type);
            switch (e->type) {
                case elementtype::rectangle: {
                    auto* r = reinterpret_cast<RectElement*>(e);
                    out.insert(out.end(), {r->xMin, r->yMin, r->xMax, r->yMax});
                    break;
                }
                case elementtype::roundRect: {
                    auto* r = reinterpret_cast<RoundRectElement*>(e);
                    out.insert(out.end(), {r->xMin, r->yMin, r->xMax, r->yMax, r->radius});
                    break;
                }
                case elementtype::line: {
                    auto* l = reinterpret_cast<LineElement*>(e);
                    out.insert(out.end(), {l->x1, l->y1, l->x2, l->y2});
                    break;
                }
                case elementtype::polyline: {
                    auto* p = reinterpret_cast<PolylineElement*>(e);
                    for (int32_t k = 0; k < p->pointCount; ++k) {
                        out.push_back(polylinePoints(p)[k].x);
                        out.push_back(polylinePoints(p)[k].y);
                    }
                    break;
                }
                // Any other kind adds only its type, so a change to its shape would go unnoticed
                // here.
                default: break;
            }
        }
        return out;
    }
};

TEST_F(PathEditsTest, TwiceRestoresEveryElementAndEachIsOneUndoStep) {
    ElementLineAttr line{};
    line.packed = linebits::pack(0, 0, 1, 1);
    ElementFillAttr fill{};
    addRect(0, 0, 10000, 5000);
    const LineParams lp{20000, 1000, 35000, 9000, &line, nullptr};
    ASSERT_NE(createElement(elementtype::line, d, &lp), nullptr);
    const RoundRectParams rp{-8000, -4000, -2000, 3000, 1000, &line, &fill, nullptr};
    ASSERT_NE(createElement(elementtype::roundRect, d, &rp), nullptr);
    const std::vector<Point> points{{0, 10000}, {4000, 14000}, {9000, 12000}};
    uint8_t flags[3] = {0, 0, 0};
    // The count is of coordinates, not points: three points give 6. The cast reads each Point as
    // an x followed by a y.
    const PolylineParams pp{reinterpret_cast<const int32_t*>(points.data()), flags, 6, &line, &fill, nullptr};
    ASSERT_NE(createElement(elementtype::polyline, d, &pp), nullptr);
    addRect(100000, 100000, 110000, 110000); // not selected: stays
    for (int32_t i = 1; i <= 4; ++i) select(at(i));
    const std::vector<int32_t> before = geometry();
    // The box of the selection: x -8000..35000, y -4000..14000.
    const int32_t axisX = -8000 + (43001 >> 1);
    // Argument 1 turns x over about the vertical centre line. The box counts both its edges, 35000
    // + 8000 + 1 = 43001, and half of that, 21500, added to -8000 puts the axis at 13500. Each
    // selected x therefore becomes 27000 - x, and the line's 20000 becomes 7000.
    ASSERT_EQ(mirrorSelection(d, 1), 1);
    const std::vector<int32_t> once = geometry();
    ASSERT_NE(once, before);
    auto* l = reinterpret_cast<LineElement*>(at(2));
    EXPECT_EQ(l->x1, 2 * axisX - 20000);
    EXPECT_EQ(l->y1, 1000) << "a vertical mirror keeps y";
    auto* r = reinterpret_cast<RectElement*>(at(1));
    // The old right edge becomes the left one, 27000 - 10000 = 17000. Without exchanging the two,
    // xMin would end up greater than xMax.
    EXPECT_EQ(r->xMin, 2 * axisX - 10000) << "corners stay ordered";
    // The fifth element is not selected, so it must neither move nor widen the box from which the
    // axis is taken.
    EXPECT_EQ(reinterpret_cast<RectElement*>(at(5))->xMin, 100000);
    EXPECT_EQ(polylinePoints(reinterpret_cast<PolylineElement*>(at(4)))[1].x, 2 * axisX - 4000);
    // Undo, redo, and mirroring again.
    undoStep(frame);
    // Lets any messages still waiting after the undo be handled before the document is read.
    win::test::processPending();
    EXPECT_EQ(geometry(), before);
    redoStep(frame);
    win::test::processPending();
    EXPECT_EQ(geometry(), once);
    // This can restore the coordinates exactly because the mirrored selection fills the same box:
    // -8000 goes to 35000 and 35000 to -8000, so the second mirror uses the same axis.
    ASSERT_EQ(mirrorSelection(d, 1), 1);
    EXPECT_EQ(geometry(), before) << "twice restores";
    // The horizontal mirror keeps x and turns y over.
    ASSERT_EQ(mirrorSelection(d, 0), 1);
    // Looked up again, so that the check does not rely on the element keeping its address through
    // undo and redo.
    l = reinterpret_cast<LineElement*>(at(2));
    const int32_t axisY = -4000 + (18001 >> 1);
    EXPECT_EQ(l->x1, 20000);
    // The axis lies at -4000 + 9000 = 5000, so 1000 becomes 9000.
    EXPECT_EQ(l->y1, 2 * axisY - 1000);
    ASSERT_EQ(mirrorSelection(d, 0), 1);
    EXPECT_EQ(geometry(), before);
}

// The result numbers the pair of ends: 0 is first to first, 1 first to last, 2 last to first and 3
// last to last, naming path A's end before path B's. On a tie the lower number wins: with A ending
// at (100, 0) and B's ends at (100, 30) and (100, -30), both are 30 away and the answer is 2.
TEST(PathEnds, TheNearestEndsWinAndTiesTakeTheEarlierPair) {
    struct Case {
        const char* what;
        Point firstA, lastA, firstB, lastB;
        int16_t expected;
    } cases[] = {
        {"last meets first", {0, 0}, {100, 0}, {100, 0}, {200, 0}, 2},
        {"first meets first", {0, 0}, {100, 0}, {-5, 0}, {-200, 0}, 0},
        {"first meets last", {0, 0}, {100, 0}, {-200, 0}, {-5, 0}, 1},
        {"last meets last", {0, 0}, {100, 0}, {300, 0}, {103, 0}, 3},
        {"all four equal", {0, 0}, {0, 10}, {10, 0}, {10, 10}, 0},
        {"first-last and last-first tie", {0, 0}, {100, 0}, {50, 500}, {0, 20}, 1},
        {"last-first and last-last tie", {0, 0}, {100, 0}, {100, 30}, {100, -30}, 2},
        {"a step below two counts as one", {0, 0}, {100, 0}, {101, 1}, {0, 1}, 1},
    };
    for (const Case& k : cases) EXPECT_EQ(findClosestEnds(k.firstA, k.lastA, k.firstB, k.lastB), k.expected) << k.what;
}

TEST(PathEnds, ReversingMovesCurveStartsAndKeepsFigureBreaksBetweenTheirPoints) {
    // A curve from point 0, a straight segment, a figure break before point 5.
    std::vector<Point> points{{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 0}, {5, 5}, {6, 5}};
    std::vector<uint8_t> flags{pointflag::bezier, 0, 0, 0, 0, pointflag::newFigure, 0};
    const size_t n = points.size();
    // Reversing the two arrays alike would not do, because a flag describes what follows or
    // precedes its point. A curve flag has to move to the other end of its four points, and a
    // break flag to the point on the other side of the gap.
    reversePath(&points, &flags);
    EXPECT_EQ(points.front(), (Point{6, 5}));
    EXPECT_EQ(points.back(), (Point{0, 0}));
    // The curve covers points 0 to 3. Its former end, old index 3, lands at 7 - 1 - 3 = 3, and
    // that is where it now starts.
    EXPECT_EQ(flags[n - 4], pointflag::bezier) << "the curve starts at its former end";
    EXPECT_EQ(points[n - 4], (Point{3, 0}));
    // The break lay between (4, 0) and (5, 5); it still does.
    EXPECT_EQ(points[1], (Point{5, 5}));
    EXPECT_EQ(points[2], (Point{4, 0}));
    // The break was stored on (5, 5), which opened the second figure. Read backwards, (4, 0) opens
    // the figure after the gap, so the flag sits on that point at index 2.
    EXPECT_EQ(flags[2], pointflag::newFigure);
    // A second reversal must put both flags back on the points they started from.
    reversePath(&points, &flags);
    EXPECT_EQ(flags, (std::vector<uint8_t>{pointflag::bezier, 0, 0, 0, 0, pointflag::newFigure, 0}));
}

TEST_F(PathEditsTest, JoinAndMergeWithUndoAndRedo) {
    ElementLineAttr line{};
    line.packed = linebits::pack(0, 0, 1, 1);
    auto addLine = [&](Point a, Point b) {
        const LineParams p{a.x, a.y, b.x, b.y, &line, nullptr};
        return createElement(elementtype::line, d, &p);
    };
    // One or three qualifying elements do not join.
    addLine({0, 0}, {1000, 0});
    select(at(1));
    EXPECT_EQ(joinSelection(d), 0);
    addLine({1000, 0}, {1000, 1000});
    addLine({5000, 5000}, {6000, 6000});
    for (int32_t i = 1; i <= 3; ++i) select(at(i));
    // A refused join must leave all three lines in the list, which the count confirms.
    EXPECT_EQ(joinSelection(d), 0);
    EXPECT_EQ(count(), 3);
    // Two lines meeting end to start: no reversal, the first kept, the
    // common point twice.
    setElementSelected(d, at(3), 0);
    const std::vector<int32_t> before = geometry();
    ASSERT_EQ(joinSelection(d), 1);
    ASSERT_EQ(count(), 2);
    ASSERT_EQ(at(1)->type, elementtype::polyline);
    auto* joined = reinterpret_cast<PolylineElement*>(at(1));
    ASSERT_EQ(joined->pointCount, 4);
    EXPECT_EQ(std::vector<Point>(polylinePoints(joined), polylinePoints(joined) + 4),
              (std::vector<Point>{{0, 0}, {1000, 0}, {1000, 0}, {1000, 1000}}));
    // The joined polyline is left as the only selected element.
    EXPECT_EQ(d->selectedCount, 1);
    const std::vector<int32_t> after = geometry();
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(geometry(), before) << "undo gives both lines back at their places";
    redoStep(frame);
    win::test::processPending();
    EXPECT_EQ(geometry(), after);
    // Back to the three separate lines, from which the merge below starts.
    undoStep(frame);
    win::test::processPending();
    // Three polylines merge into one with three figures at the first's place.
    deselectAll(d);
    for (int32_t i = 1; i <= 3; ++i) select(at(i));
    const std::vector<int32_t> three = geometry();
    // Unlike joining, merging takes more than two elements and does not connect them: each line
    // keeps its points as a figure of its own.
    ASSERT_EQ(mergeSelection(d), 1);
    ASSERT_EQ(count(), 1);
    auto* merged = reinterpret_cast<PolylineElement*>(at(1));
    ASSERT_EQ(merged->pointCount, 6);
    // The first figure needs no break flag, so counting starts at one and the loop looks only at
    // the points after the first.
    int figures = 1;
    for (int32_t i = 1; i < merged->pointCount; ++i)
        if (polylineFlags(merged)[i] & pointflag::newFigure) ++figures;
    EXPECT_EQ(figures, 3);
    // The points follow in element order, two for each line, so index 4 is the start of the third
    // line.
    EXPECT_EQ(polylinePoints(merged)[4], (Point{5000, 5000}));
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(geometry(), three) << "undo restores the three at their positions";
}

TEST_F(PathEditsTest, SplittingMovesTheFiguresToTheEndAsSelectedElements) {
    ElementLineAttr line{};
    line.packed = linebits::pack(0, 0, 1, 1);
    ElementFillAttr fill{};
    auto addPolyline = [&](std::vector<Point> points, std::vector<uint8_t> flags, const char* name) {
        const PolylineParams p{reinterpret_cast<const int32_t*>(points.data()),
                               flags.data(),
                               int16_t(2 * points.size()),
                               &line,
                               &fill,
                               name};
        return createElement(elementtype::polyline, d, &p);
    };
    const uint8_t F = pointflag::newFigure;
    addPolyline({{0, 0}, {100, 0}, {100, 100}}, {0, 0, 0}, "eins");
    // With a second element behind the polyline, its move to the end of the list becomes visible.
    addRect(5000, 5000, 6000, 6000);
    // One figure: the shape stays, the element goes to the end, recorded.
    select(at(1));
    const std::vector<int32_t> before = geometry();
    // A path of a single figure still counts as split: the call returns 1 and the edit can be
    // undone, although only the position changes.
    ASSERT_EQ(splitSelection(d), 1);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(at(1)->type, elementtype::rectangle);
    ASSERT_EQ(at(2)->type, elementtype::polyline);
    // The name has to survive the move to the new position.
    EXPECT_STREQ(polylineName(reinterpret_cast<PolylineElement*>(at(2))), "eins");
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(geometry(), before) << "undo puts it back at its place";
    // Three figures: three selected elements, last in the drawing order.
    removeElement(d, at(1));
    // The undo had put the polyline back in first place, so removing that element leaves the
    // rectangle alone, and the next polyline becomes element 2.
    deselectAll(d);
    // The flags at indices 2 and 4 cut the seven points into 0 to 1, 2 to 3 and 4 to 6.
    addPolyline({{0, 0}, {10, 0}, {20, 20}, {30, 30}, {40, 0}, {50, 0}, {60, 60}}, {0, 0, F, 0, F, 0, 0}, nullptr);
    select(at(2));
    ASSERT_EQ(splitSelection(d), 1);
    // The rectangle and three parts; the polyline they came from is gone from the list.
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(at(1)->type, elementtype::rectangle);
    const std::vector<std::vector<Point>> figures{
        {{0, 0}, {10, 0}}, {{20, 20}, {30, 30}}, {{40, 0}, {50, 0}, {60, 60}}};
    for (int32_t i = 0; i < 3; ++i) {
        auto* p = reinterpret_cast<PolylineElement*>(at(2 + i));
        ASSERT_EQ(p->header.type, elementtype::polyline);
        EXPECT_EQ(std::vector<Point>(polylinePoints(p), polylinePoints(p) + p->pointCount), figures[size_t(i)]);
        // The second and third parts begin at points that carried the break flag. As the first
        // point of an element it has no earlier figure to be parted from, so the flag must be
        // cleared.
        EXPECT_EQ(polylineFlags(p)[0], 0) << "a part starts no new figure";
        EXPECT_TRUE(p->header.flags & elementflag::selected);
    }
    EXPECT_EQ(d->selectedCount, 3);
    const std::vector<int32_t> split = geometry();
    undoStep(frame);
    win::test::processPending();
    ASSERT_EQ(count(), 2);
    // One undo step takes back all three parts and returns the whole polyline with its seven
    // points.
    EXPECT_EQ(reinterpret_cast<PolylineElement*>(at(2))->pointCount, 7);
    redoStep(frame);
    win::test::processPending();
    EXPECT_EQ(geometry(), split);
}

TEST_F(PathEditsTest, AJoinBeyondThePointsAPolylineHoldsIsRefusedAndChangesNothing) {
    ElementLineAttr line{};
    line.packed = linebits::pack(0, 0, 1, 1);
    // Two open paths of 8,192 points each: joined they would hold 16,384.
    auto addPath = [&](int32_t y, int32_t points) {
        std::vector<int32_t> coords;
        // A zigzag 10 units high, with each point different from its neighbours.
        for (int32_t i = 0; i < points; ++i) coords.insert(coords.end(), {i * 10, y + (i % 2) * 10});
        std::vector<uint8_t> flags(size_t(points), 0);
        // 8192 points give 16384 coordinates, which still fit the int16_t count.
        const PolylineParams p{coords.data(), flags.data(), static_cast<int16_t>(coords.size()),
                               &line,         nullptr,      nullptr};
        return createElement(elementtype::polyline, d, &p);
    };
    struct Case {
        int32_t first, second;
        bool joins;
    } cases[] = {{8192, 8192, false}, {8192, 8191, true}};
    // The two cases lie on either side of the limit. 8192 + 8191 = 16383 points need 32766
    // coordinates, which an int16_t count can hold; one point more needs 32768, just past its
    // maximum of 32767.
    for (const Case& k : cases) {
        // Labels any failure with the total number of points, which tells the two cases apart.
        SCOPED_TRACE(k.first + k.second);
        ASSERT_NE(addPath(0, k.first), nullptr);
        ASSERT_NE(addPath(100000, k.second), nullptr);
        select(at(1));
        select(at(2));
        const std::vector<int32_t> before = geometry();
        // Drops messages shown earlier, so the checks below count only those from this join.
        clearShownMessages();
        const int16_t joined = joinSelection(d);
        if (k.joins) {
            EXPECT_EQ(joined, 1);
            ASSERT_EQ(count(), 1);
            EXPECT_EQ(reinterpret_cast<PolylineElement*>(at(1))->pointCount, kMaxPolylinePoints);
            EXPECT_TRUE(shownMessageIds().empty());
        } else {
            EXPECT_EQ(joined, 0);
            EXPECT_EQ(count(), 2);
            // The refusal has to come before either path is altered, as a reversed or extended
            // path would change the snapshot.
            EXPECT_EQ(geometry(), before) << "both paths stay as they were";
            EXPECT_EQ(shownMessageIds().size(), 1u) << "the user is told";
        }
        while (count() > 0) removeElement(d, at(1));
    }
}
