// The node editor driven through the view: drags of nodes and control
// points (smooth joints stay smooth), Esc, the node keys, leaving by a
// click beside the element, and the one undo step of an editing run.
#include <cmath>
#include <vector>

#include "editing_fixture.h"
#include "framework/windows/undolist.h"
#include "graph/editor/snapping.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/nodeeditor.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polylineelement.h"

namespace {
constexpr uint8_t B = pointflag::bezier;
}

class NodeEditorTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        if (HasFatalFailure()) return;
        d->snapToGrid = 0;
        objectSnapping = 0;
        step = viewLength(d, 1);
        c = centre();
    }
    void TearDown() override {
        if (nodeEditorElement()) leaveNodeEditor(v, 0);
        objectSnapping = 1;
        EditingTest::TearDown();
    }

public:
    Point px(int32_t dx, int32_t dy) const { return {c.x + dx * step, c.y + dy * step}; }
    // A path through the pixel offsets with the flags, line shown.
    PolylineElement* addPath(const std::vector<Point>& offsets, std::vector<uint8_t> flags) {
        std::vector<Point> points;
        for (const Point& o : offsets) points.push_back(px(o.x, o.y));
        if (flags.empty()) flags.assign(points.size(), 0);
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        const PolylineParams p{reinterpret_cast<const int32_t*>(points.data()),
                               flags.data(),
                               int16_t(2 * points.size()),
                               &line,
                               &fill,
                               "Weg"};
        return reinterpret_cast<PolylineElement*>(createElement(elementtype::polyline, d, &p));
    }
    void enter(GraphElement* e) {
        ASSERT_EQ(editElementProperties(d, e, 0), 1);
        win::test::processPending();
    }
    PolylineElement* edited() { return reinterpret_cast<PolylineElement*>(nodeEditorElement()); }
    std::vector<Point> pointsOf(PolylineElement* p) { return {polylinePoints(p), polylinePoints(p) + p->pointCount}; }
    void press(Point p) {
        win::test::movePointer(onDesktop(p.x, p.y));
        win::test::pressButton(onDesktop(p.x, p.y));
    }
    void moveTo(Point p) { win::test::movePointer(onDesktop(p.x, p.y)); }
    void release(Point p) {
        win::test::releaseButton(onDesktop(p.x, p.y));
        win::test::processPending();
    }
    void clickOn(Point p) {
        press(p);
        release(p);
    }
    void dragFromTo(Point from, Point to) {
        press(from);
        moveTo({(from.x + to.x) / 2, (from.y + to.y) / 2});
        moveTo(to);
        release(to);
    }
    void charKey(char k) {
        win::test::pressCharKey(k);
        win::test::processPending();
    }
    void key(uint16_t vk) {
        win::test::pressKey(vk);
        win::test::processPending();
    }
    int32_t step = 1;
    Point c{};
};

#define EXPECT_NEAR_POINT(a, b, tolerance)                                                                             \
    do {                                                                                                               \
        EXPECT_NEAR((a).x, (b).x, (tolerance)) << #a;                                                                  \
        EXPECT_NEAR((a).y, (b).y, (tolerance)) << #a;                                                                  \
    } while (0)

TEST_F(NodeEditorTest, DraggingAControlOfASmoothNodeTurnsTheOppositeControl) {
    // Node 3 joins two curves smoothly: both controls on a 45-degree line.
    PolylineElement* p =
        addPath({{0, 0}, {20, -20}, {40, -20}, {60, 0}, {80, 20}, {100, 20}, {120, 0}}, {B, 0, 0, B, 0, 0, 0});
    const Point node = polylinePoints(p)[3];
    const Point opposite = polylinePoints(p)[2];
    const double keep = std::hypot(opposite.x - node.x, opposite.y - node.y);
    enter(&p->header);
    clickOn(px(60, 0)); // node 3 becomes current
    dragFromTo(px(80, 20), px(60, 40));
    p = edited();
    ASSERT_NE(p, nullptr);
    const Point dragged = polylinePoints(p)[4], turned = polylinePoints(p)[2];
    EXPECT_NEAR_POINT(dragged, px(60, 40), 2 * step);
    // On the line through the node, the other side, at its own distance.
    const double ax = dragged.x - node.x, ay = dragged.y - node.y;
    const double bx = turned.x - node.x, by = turned.y - node.y;
    EXPECT_NEAR(ax * by - ay * bx, 0.0, 2.0 * (std::hypot(ax, ay) + std::hypot(bx, by)));
    EXPECT_LT(ax * bx + ay * by, 0.0);
    EXPECT_NEAR(std::hypot(bx, by), keep, 2.0);
    EXPECT_EQ(polylinePoints(p)[3], node);
}

TEST_F(NodeEditorTest, NextToAStraightSegmentTheDraggedControlContinuesIt) {
    PolylineElement* p = addPath({{0, 0}, {40, 0}, {60, 20}, {80, 20}, {100, 0}}, {0, B, 0, 0, 0});
    const Point node = polylinePoints(p)[1];
    enter(&p->header);
    clickOn(px(40, 0));
    charKey('e'); // a smooth node: its control lines up with the segment
    p = edited();
    EXPECT_EQ(polylinePoints(p)[2].y, node.y);
    EXPECT_GT(polylinePoints(p)[2].x, node.x);
    const Point control = polylinePoints(p)[2];
    dragFromTo(control, {control.x + 10 * step, control.y + 30 * step});
    p = edited();
    const Point dragged = polylinePoints(p)[2];
    EXPECT_EQ(dragged.y, node.y) << "kept on the continuation of the straight segment";
    EXPECT_GT(dragged.x, node.x);
    // Dragged away from the node, it stays on the line but further out.
    EXPECT_GT(dragged.x, control.x + 5 * step);
}

TEST_F(NodeEditorTest, NodeZeroAndTheClosingPointMoveTogether) {
    PolylineElement* p = addPath({{0, 0}, {60, 0}, {60, 60}, {0, 60}, {0, 0}}, {});
    enter(&p->header);
    dragFromTo(px(0, 0), px(-20, -10));
    p = edited();
    EXPECT_NEAR_POINT(polylinePoints(p)[0], px(-20, -10), 2 * step);
    EXPECT_EQ(polylinePoints(p)[0], polylinePoints(p)[4]);
    EXPECT_EQ(polylinePoints(p)[1], px(60, 0));
}

TEST_F(NodeEditorTest, EscDuringADragRestoresThePoints) {
    PolylineElement* p = addPath({{0, 0}, {60, 0}, {60, 60}}, {});
    const std::vector<Point> before = pointsOf(p);
    enter(&p->header);
    press(px(60, 0));
    moveTo(px(80, 30));
    moveTo(px(90, 40));
    key(win::vk::esc);
    release(px(90, 40));
    ASSERT_NE(edited(), nullptr) << "Esc ends the drag, not the editor";
    EXPECT_EQ(pointsOf(edited()), before);
    key(win::vk::esc);
    EXPECT_EQ(edited(), nullptr);
}

TEST_F(NodeEditorTest, NodeKeys) {
    struct Case {
        const char* what;
        std::vector<Point> path;
        std::vector<uint8_t> flags;
        Point current; // clicked first
        void (*keys)(NodeEditorTest*);
        std::vector<Point> expected;
    } cases[] = {
        {"delete is refused at two points",
         {{0, 0}, {60, 0}},
         {},
         {0, 0},
         [](NodeEditorTest* t) { t->key(win::vk::del); },
         {{0, 0}, {60, 0}}},
        {"delete is refused at three points when closed",
         {{0, 0}, {60, 0}, {0, 0}},
         {},
         {60, 0},
         [](NodeEditorTest* t) { t->key(win::vk::del); },
         {{0, 0}, {60, 0}, {0, 0}}},
        {"delete removes a plain node",
         {{0, 0}, {60, 0}, {60, 60}},
         {},
         {60, 0},
         [](NodeEditorTest* t) { t->key(win::vk::del); },
         {{0, 0}, {60, 60}}},
        {"C moves the last point onto the first",
         {{0, 0}, {60, 0}, {60, 60}},
         {},
         {0, 0},
         [](NodeEditorTest* t) { t->charKey('C'); },
         {{0, 0}, {60, 0}, {0, 0}}},
        {"J at an end adds a closing segment",
         {{0, 0}, {60, 0}, {60, 60}},
         {},
         {60, 60},
         [](NodeEditorTest* t) { t->charKey('j'); },
         {{0, 0}, {60, 0}, {60, 60}, {0, 0}}},
        {"opening before the last point of a straight end removes it",
         {{0, 0}, {60, 0}, {60, 60}, {0, 60}},
         {},
         {60, 60},
         [](NodeEditorTest* t) { t->charKey('o'); },
         {{0, 0}, {60, 0}, {60, 60}}},
        {"Ins halves the segment after the node",
         {{0, 0}, {60, 0}, {60, 60}},
         {},
         {60, 0},
         [](NodeEditorTest* t) { t->key(win::vk::insert); },
         {{0, 0}, {60, 0}, {60, 30}, {60, 60}}},
        {"L turns a curve into a line",
         {{0, 0}, {20, -20}, {40, -20}, {60, 0}},
         {B, 0, 0, 0},
         {0, 0},
         [](NodeEditorTest* t) { t->charKey('l'); },
         {{0, 0}, {60, 0}}},
        // The mend: a straight segment arrives at node 2, which starts a
        // curve. The node goes with its two controls; a straight segment
        // joins node 1 and node 5.
        {"deleting a curve's start after a straight segment",
         {{0, 0}, {30, 0}, {60, 0}, {70, -20}, {90, -20}, {100, 0}, {130, 0}},
         {0, 0, B, 0, 0, 0, 0},
         {60, 0},
         [](NodeEditorTest* t) { t->key(win::vk::del); },
         {{0, 0}, {30, 0}, {100, 0}, {130, 0}}},
        {"deleting a node between two curves merges them",
         {{0, 0}, {10, -20}, {20, -20}, {30, 0}, {40, 20}, {50, 20}, {60, 0}},
         {B, 0, 0, B, 0, 0, 0},
         {30, 0},
         [](NodeEditorTest* t) { t->key(win::vk::del); },
         {{0, 0}, {10, -20}, {50, 20}, {60, 0}}},
    };
    for (const Case& k : cases) {
        PolylineElement* p = addPath(k.path, k.flags);
        enter(&p->header);
        clickOn(px(k.current.x, k.current.y));
        k.keys(this);
        p = edited();
        ASSERT_NE(p, nullptr) << k.what;
        std::vector<Point> expected;
        for (const Point& o : k.expected) expected.push_back(px(o.x, o.y));
        EXPECT_EQ(pointsOf(p), expected) << k.what;
        for (int32_t i = 0; i < p->pointCount; ++i) EXPECT_EQ(polylineFlags(p)[i] & ~3, 0) << k.what;
        leaveNodeEditor(v, 0);
        endToolTracking(v, 1);
        removeElement(d, at(count()));
    }
}

TEST_F(NodeEditorTest, TheMendedDeletionLeavesAPlainPathThatBecomesAnOpenPolyline) {
    PolylineElement* p =
        addPath({{0, 0}, {30, 0}, {60, 0}, {70, -20}, {90, -20}, {100, 0}, {130, 0}}, {0, 0, B, 0, 0, 0, 0});
    enter(&p->header);
    clickOn(px(60, 0));
    key(win::vk::del);
    key(win::vk::esc);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(at(1)->type, elementtype::openPolyline);
    EXPECT_EQ(reinterpret_cast<OpenPolylineElement*>(at(1))->pointCount, 4);
    EXPECT_STREQ(openPolylineName(reinterpret_cast<OpenPolylineElement*>(at(1))), "Weg");
}

TEST_F(NodeEditorTest, AClickBesideThePointsEndsTheEditorAsAPointerClick) {
    PolylineElement* p = addPath({{0, 0}, {20, -20}, {40, -20}, {60, 0}}, {B, 0, 0, 0});
    RectElement* r = addRect(px(100, 100).x, px(100, 100).y, px(140, 140).x, px(140, 140).y, true);
    (void)p;
    enter(at(1));
    ASSERT_NE(edited(), nullptr);
    clickOn(px(120, 120));
    EXPECT_EQ(edited(), nullptr);
    EXPECT_EQ(v->overrideHandler, nullptr);
    EXPECT_EQ(d->tool, graphtool::pointer);
    EXPECT_TRUE(rectAt(2)->header.flags & elementflag::selected) << "the pointer tool took the click";
    EXPECT_EQ(rectAt(2), r);
    EXPECT_FALSE(at(1)->flags & elementflag::selected);
}

TEST_F(NodeEditorTest, AnEditingRunIsOneUndoStep) {
    PolylineElement* p = addPath({{0, 0}, {20, -20}, {40, -20}, {60, 0}, {90, 0}}, {B, 0, 0, 0, 0});
    const std::vector<Point> before = pointsOf(p);
    const std::vector<uint8_t> beforeFlags(polylineFlags(p), polylineFlags(p) + 5);
    enter(&p->header);
    dragFromTo(px(0, 0), px(-10, 10));
    clickOn(px(60, 0));
    key(win::vk::insert);
    charKey('b');
    ASSERT_NE(edited(), nullptr);
    const std::vector<Point> after = pointsOf(edited());
    const std::vector<uint8_t> afterFlags(polylineFlags(edited()), polylineFlags(edited()) + edited()->pointCount);
    ASSERT_NE(after, before);
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(edited(), nullptr) << "undo ends the editor";
    ASSERT_EQ(count(), 1);
    auto* restored = reinterpret_cast<PolylineElement*>(at(1));
    ASSERT_EQ(restored->header.type, elementtype::polyline);
    EXPECT_EQ(pointsOf(restored), before);
    EXPECT_EQ(std::vector<uint8_t>(polylineFlags(restored), polylineFlags(restored) + 5), beforeFlags);
    redoStep(frame);
    win::test::processPending();
    auto* redone = reinterpret_cast<PolylineElement*>(at(1));
    ASSERT_EQ(redone->header.type, elementtype::polyline);
    EXPECT_EQ(pointsOf(redone), after);
    EXPECT_EQ(std::vector<uint8_t>(polylineFlags(redone), polylineFlags(redone) + redone->pointCount), afterFlags);
}

TEST_F(NodeEditorTest, ADoubleClickedFreehandLineIsEditedAndComesBackAsAnOpenPolyline) {
    const std::vector<Point> points{px(0, 0), px(40, 10), px(80, 0)};
    ElementLineAttr line{};
    line.packed = linebits::pack(0, 0, 1, 1);
    const FreehandParams params{reinterpret_cast<const int32_t*>(points.data()), 6, &line, nullptr, nullptr};
    ASSERT_NE(createElement(elementtype::openPolyline, d, &params), nullptr);
    win::test::doubleClick(onDesktop(px(40, 10).x, px(40, 10).y));
    win::test::processPending();
    ASSERT_NE(edited(), nullptr) << "the double click opens the node editor";
    EXPECT_EQ(at(1)->type, elementtype::polyline);
    key(win::vk::esc);
    EXPECT_EQ(edited(), nullptr);
    ASSERT_EQ(at(1)->type, elementtype::openPolyline);
    EXPECT_EQ(reinterpret_cast<OpenPolylineElement*>(at(1))->pointCount, 3);
    EXPECT_EQ(openPolylinePoints(reinterpret_cast<OpenPolylineElement*>(at(1)))[1], px(40, 10));
    // One undo step gives the line back as it was.
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(at(1)->type, elementtype::openPolyline);
}
