// The node editor driven through the view: drags of nodes and control
// points (smooth joints stay smooth), Esc, the node keys, leaving by a
// click beside the element, multiple selection by Ctrl and band, the node
// menu, the position dialog, auto-scroll and object snapping, and the one
// undo step of an editing run.
#include <cmath>
#include <vector>

#include "tool_fixture.h"
#include "framework/windows/undolist.h"
#include "framework/windows/crossthread.h"
#include "graph/editor/contextmenu.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/contextmenuspec.h"
#include "resources/stringids.h"
#include "tests/views/dialog_fixture.h"
#include "graph/editor/snapping.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/nodeeditor.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polylineelement.h"

namespace {
// Marks the start node of a curve: the two points after it are the curve's controls and the third
// is its end node. With flags {B, 0, 0, 0}, point 0 starts the curve, 1 and 2 are controls and 3
// ends it. Node indices in the tests count the controls too.
constexpr uint8_t B = pointflag::bezier;
}

// Helpers that put a path into the document, open the node editor on it and feed it pointer and
// key input. The editor is reached through free functions rather than through a fixture member, so
// a test asks edited() for the element again after a change instead of relying on the pointer that
// addPath returned.
class NodeEditorTest : public ToolTest {
protected:
    // Many tests end with the editor still open, and a failed ASSERT can leave it open too, so it
    // is closed here before the base class tears down.
    void TearDown() override {
        if (nodeEditorElement()) leaveNodeEditor(v, 0);
        ToolTest::TearDown();
    }

public:
    // A path through the pixel offsets with the flags, line shown.
    PolylineElement* addPath(const std::vector<Point>& offsets, std::vector<uint8_t> flags) {
        // The offsets go through px into graph coordinates, so a test can compare stored points
        // with px of the same offset. An empty flags vector stands for a path of straight
        // segments; otherwise it needs one entry per point.
        std::vector<Point> points;
        for (const Point& o : offsets) points.push_back(px(o.x, o.y));
        if (flags.empty()) flags.assign(points.size(), 0);
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        // The points are handed over as one flat run of int32_t values, x before y, so the count
        // is that of coordinates: 3 points give 6.
        const PolylineParams p{reinterpret_cast<const int32_t*>(points.data()),
                               flags.data(),
                               int16_t(2 * points.size()),
                               &line,
                               &fill,
                               "Weg"};
        return reinterpret_cast<PolylineElement*>(createElement(elementtype::polyline, d, &p));
    }
    // The ASSERT returns from this helper alone, so a test whose editor did not open carries on;
    // later checks of edited() catch that.
    void enter(GraphElement* e) {
        ASSERT_EQ(editElementProperties(d, e, 0), 1);
        win::test::processPending();
    }
    // Gives null once the editor has closed, which is how the tests tell that it ended.
    PolylineElement* edited() { return reinterpret_cast<PolylineElement*>(nodeEditorElement()); }
    // Returns a copy, so a list taken before an edit can still be compared after the element has
    // changed or been replaced.
    std::vector<Point> pointsOf(PolylineElement* p) { return {polylinePoints(p), polylinePoints(p) + p->pointCount}; }
    // The pointer is moved to the spot first, then the button goes down there. Neither press nor
    // moveTo works off pending messages; release does that at the end of the gesture.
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
    // Goes by way of the midpoint, so a drag has two moves before the release: from (60, 0) to
    // (60, 30) it passes (60, 15).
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
};

// The do/while makes both checks one statement, so the macro also works as an unbraced else
// branch. Both points are evaluated twice, so pass expressions without side effects.
#define EXPECT_NEAR_POINT(a, b, tolerance)                                                                             \
    do {                                                                                                               \
        EXPECT_NEAR((a).x, (b).x, (tolerance)) << #a;                                                                  \
        EXPECT_NEAR((a).y, (b).y, (tolerance)) << #a;                                                                  \
    } while (0)

// The controls start at offsets (-20, -20) and (20, 20) from node 3. Dragging the second to (0,
// 40) must swing the first to straight above the node, at its old length of about 28.3 pixels.
TEST_F(NodeEditorTest, DraggingAControlOfASmoothNodeTurnsTheOppositeControl) {
    // Node 3 joins two curves smoothly: both controls on a 45-degree line.
    PolylineElement* p =
        addPath({{0, 0}, {20, -20}, {40, -20}, {60, 0}, {80, 20}, {100, 20}, {120, 0}}, {B, 0, 0, B, 0, 0, 0});
    // Node, opposite control and its distance are taken as values before the editor opens, because
    // the drag changes the path they are read from.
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
    // The cross product is zero when both controls lie on one line through the node. Its rounding
    // error grows with the lengths of the two arms, so the tolerance is scaled by their sum.
    EXPECT_NEAR(ax * by - ay * bx, 0.0, 2.0 * (std::hypot(ax, ay) + std::hypot(bx, by)));
    // A negative dot product puts the controls on opposite sides of the node; the cross product
    // alone would also accept both on the same side.
    EXPECT_LT(ax * bx + ay * by, 0.0);
    EXPECT_NEAR(std::hypot(bx, by), keep, 2.0);
    EXPECT_EQ(polylinePoints(p)[3], node);
}

// Points 0 and 1 form a horizontal straight segment, and node 1 starts a curve whose first control
// is point 2. A smooth node there leaves that control one degree of freedom, along the segment's
// own line.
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
    // The pointer goes 10 pixels along the line and 30 across it. The part across must vanish,
    // which is why y is compared exactly below, while the part along it may carry the control
    // outwards.
    dragFromTo(control, {control.x + 10 * step, control.y + 30 * step});
    p = edited();
    const Point dragged = polylinePoints(p)[2];
    EXPECT_EQ(dragged.y, node.y) << "kept on the continuation of the straight segment";
    EXPECT_GT(dragged.x, node.x);
    // Dragged away from the node, it stays on the line but further out.
    EXPECT_GT(dragged.x, control.x + 5 * step);
}

// A path is closed when its last point equals its first, here points 4 and 0. Moving one without
// the other would open the figure, so the two are compared exactly, while the pointer position
// gets two pixels of tolerance.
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
    // The button stays down while Esc arrives, so that Esc meets a running drag. The release that
    // follows must not bring the dragged position back.
    press(px(60, 0));
    moveTo(px(80, 30));
    moveTo(px(90, 40));
    key(win::vk::esc);
    release(px(90, 40));
    ASSERT_NE(edited(), nullptr) << "Esc ends the drag, not the editor";
    EXPECT_EQ(pointsOf(edited()), before);
    // With no drag running, the same key now leaves the editor.
    key(win::vk::esc);
    EXPECT_EQ(edited(), nullptr);
}

// Each case gets a fresh path, a click that sets the current node, and one key. The refused
// deletions keep the smallest path: two points when open, three when closed, where first and last
// coincide.
TEST_F(NodeEditorTest, NodeKeys) {
    struct Case {
        const char* what;
        std::vector<Point> path;
        std::vector<uint8_t> flags;
        Point current; // clicked first
        // Lambdas without captures convert to this pointer, so the fixture comes in as the
        // argument. They call its helpers from outside the class, which is why charKey has to be
        // public.
        void (*keys)(NodeEditorTest*);
        // Controls count as points here. When the two curves merge, node (30, 0) goes together
        // with its neighbours (20, -20) and (40, 20); the outer controls (10, -20) and (50, 20)
        // stay and shape the one curve that is left, so 7 points become 4.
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
        // Compared without tolerance: the keys take existing points or compute new ones, such as
        // (60, 30) halfway between (60, 0) and (60, 60), and no pointer position enters the
        // result.
        EXPECT_EQ(pointsOf(p), expected) << k.what;
        // Nothing above the two lowest flag bits may remain in the element's flags after a
        // command.
        for (int32_t i = 0; i < p->pointCount; ++i) EXPECT_EQ(polylineFlags(p)[i] & ~3, 0) << k.what;
        leaveNodeEditor(v, 0);
        endToolTracking(v, 1);
        // Leaving the editor can put an open polyline in the path's place, so the element is
        // removed by its position at the end of the list and not through p.
        removeElement(d, at(count()));
    }
}

// Seven points lose the node and its two controls, which leaves four joined by straight segments.
// Without a curve the path no longer needs the polyline type, and the name has to survive the
// change of type.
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
    // The middle of the rectangle, far from the path's points. The one click has to do two things:
    // close the editor and then act as an ordinary selection.
    clickOn(px(120, 120));
    EXPECT_EQ(edited(), nullptr);
    EXPECT_EQ(v->overrideHandler, nullptr);
    EXPECT_EQ(d->tool, graphtool::pointer);
    EXPECT_TRUE(rectAt(2)->header.flags & elementflag::selected) << "the pointer tool took the click";
    // The rectangle keeps its place and its address, so ending the editor has not reordered the
    // list or rebuilt its neighbour.
    EXPECT_EQ(rectAt(2), r);
    EXPECT_FALSE(at(1)->flags & elementflag::selected);
}

// A drag, an inserted node and a conversion to a curve make up the run. Undo must jump back over
// the three at once, and redo must bring back the final state, not one in between.
TEST_F(NodeEditorTest, AnEditingRunIsOneUndoStep) {
    PolylineElement* p = addPath({{0, 0}, {20, -20}, {40, -20}, {60, 0}, {90, 0}}, {B, 0, 0, 0, 0});
    const std::vector<Point> before = pointsOf(p);
    // The flags are kept beside the points because a change between line and curve shows in them
    // as well.
    const std::vector<uint8_t> beforeFlags(polylineFlags(p), polylineFlags(p) + 5);
    enter(&p->header);
    dragFromTo(px(0, 0), px(-10, 10));
    clickOn(px(60, 0));
    key(win::vk::insert);
    charKey('b');
    ASSERT_NE(edited(), nullptr);
    const std::vector<Point> after = pointsOf(edited());
    const std::vector<uint8_t> afterFlags(polylineFlags(edited()), polylineFlags(edited()) + edited()->pointCount);
    // Had the edits done nothing, the comparison after undo would pass without proving anything.
    ASSERT_NE(after, before);
    // Called with the editor still open, so undo has to close it before the old path can come
    // back.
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
    // The path still contains a curve, so it stays a polyline and is not turned into an open
    // polyline.
    ASSERT_EQ(redone->header.type, elementtype::polyline);
    EXPECT_EQ(pointsOf(redone), after);
    EXPECT_EQ(std::vector<uint8_t>(polylineFlags(redone), polylineFlags(redone) + redone->pointCount), afterFlags);
}

TEST_F(NodeEditorTest, ADoubleClickedFreehandLineIsEditedAndComesBackAsAnOpenPolyline) {
    const std::vector<Point> points{px(0, 0), px(40, 10), px(80, 0)};
    ElementLineAttr line{};
    line.packed = linebits::pack(0, 0, 1, 1);
    // The 6 is the number of coordinates, for three points.
    const FreehandParams params{reinterpret_cast<const int32_t*>(points.data()), 6, &line, nullptr, nullptr};
    ASSERT_NE(createElement(elementtype::openPolyline, d, &params), nullptr);
    // Aimed at the middle point, which lies on the line itself. While it is edited the element is
    // a polyline; leaving turns it back, and the untouched point must come through both
    // conversions exactly.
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

TEST_F(NodeEditorTest, CtrlClicksAndBandsSelectNodesThatMoveTogether) {
    PolylineElement* p = addPath({{0, 0}, {30, 0}, {60, 0}, {90, 0}, {120, 0}}, {});
    enter(&p->header);
    // A band beside the points around nodes 1 and 2.
    dragFromTo(px(20, -20), px(70, 20));
    ASSERT_NE(edited(), nullptr) << "a band that encloses nodes keeps the editor";
    EXPECT_EQ(nodeEditorMultiSelect(), 1);
    EXPECT_EQ(selectedNodes(), (std::vector<int32_t>{1, 2}));
    // Ctrl toggles nodes on and off.
    win::test::click(onDesktop(px(120, 0).x, px(120, 0).y), 1, win::kc::ctrl);
    win::test::processPending();
    EXPECT_EQ(selectedNodes(), (std::vector<int32_t>{1, 2, 4}));
    win::test::click(onDesktop(px(30, 0).x, px(30, 0).y), 1, win::kc::ctrl);
    win::test::processPending();
    EXPECT_EQ(selectedNodes(), (std::vector<int32_t>{2, 4}));
    // Dragging one of them moves all selected nodes, and only those.
    dragFromTo(px(60, 0), px(60, 30));
    const std::vector<Point> moved = pointsOf(edited());
    const std::vector<Point> expected{px(0, 0), px(30, 0), px(60, 30), px(90, 0), px(120, 30)};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR_POINT(moved[i], expected[i], 2 * step);
    // Exact although the positions above have a tolerance: one displacement is applied to both
    // nodes, so whatever rounding the pointer brings is shared.
    EXPECT_EQ(moved[2].y, moved[4].y);
    // A click without a move makes the pressed node the only current one.
    clickOn(moved[4]);
    EXPECT_EQ(nodeEditorMultiSelect(), 0);
    EXPECT_EQ(currentNodeIndex(), 4);
    EXPECT_EQ(selectedNodes(), (std::vector<int32_t>{4}));
    // A band with Ctrl adds to the selection.
    win::test::movePointer(onDesktop(px(-10, -10).x, px(-10, -10).y));
    // Ctrl is passed with the press, the move and the release. The band encloses node 0, which
    // joins the selected node 4 instead of replacing it.
    win::test::pressButton(onDesktop(px(-10, -10).x, px(-10, -10).y), 1, win::kc::ctrl);
    win::test::movePointer(onDesktop(px(10, 10).x, px(10, 10).y), win::kc::ctrl);
    win::test::releaseButton(onDesktop(px(10, 10).x, px(10, 10).y), 1, win::kc::ctrl);
    win::test::processPending();
    EXPECT_EQ(selectedNodes(), (std::vector<int32_t>{0, 4}));
    // The position dialog is offered for one node only.
    EXPECT_EQ(sendWindowMessage(frame, qplmsg::commandState, 114, 0), 0);
    clickOn(moved[4]);
    EXPECT_EQ(sendWindowMessage(frame, qplmsg::commandState, 114, 0) & cmdstate::enabled, cmdstate::enabled);
}

TEST_F(NodeEditorTest, TheNodeMenuOffersTheCommandsThatApplyAtTheCurrentNode) {
    // The commands 1 to 9 enabled, as bits 0 to 8.
    struct Case {
        const char* what;
        std::vector<Point> path;
        std::vector<uint8_t> flags;
        int32_t node;
        // Command n sits in bit n - 1, so 0b101101011 means that 1, 2, 4, 6, 7 and 9 are enabled
        // and 3, 5 and 8 are not.
        unsigned enabled;
    } cases[] = {
        {"first node of an open path", {{0, 0}, {60, 0}, {60, 60}}, {}, 0, 0b101101011},
        {"middle node of an open path", {{0, 0}, {60, 0}, {60, 60}}, {}, 1, 0b101011011},
        {"three points closed", {{0, 0}, {60, 0}, {0, 0}}, {}, 1, 0b100011001},
        {"start of a curve", {{0, 0}, {20, -20}, {40, -20}, {60, 0}}, {B, 0, 0, 0}, 0, 0b111100111},
        {"end of a curve", {{0, 0}, {20, -20}, {40, -20}, {60, 0}}, {B, 0, 0, 0}, 3, 0b111100011},
        {"before a figure break", {{0, 0}, {60, 0}, {60, 60}, {0, 60}}, {0, 0, 2, 0}, 1, 0b101100011},
    };
    for (const Case& k : cases) {
        PolylineElement* p = addPath(k.path, k.flags);
        enter(&p->header);
        // The node is set by its index and not by a click. The index includes controls, so the end
        // of the curve in the table is 3.
        ASSERT_EQ(setCurrentNode(k.node), 1) << k.what;
        unsigned enabled = 0;
        for (int16_t code = 1; code <= 9; ++code)
            if (isNodeCommandEnabled(code)) enabled |= 1u << (code - 1);
        EXPECT_EQ(enabled, k.enabled) << k.what;
        leaveNodeEditor(v, 0);
        endToolTracking(v, 1);
        removeElement(d, at(count()));
    }
}

TEST_F(NodeEditorTest, TheContextMenuOnANodeRunsTheChosenCommandThere) {
    PolylineElement* p = addPath({{0, 0}, {60, 0}, {60, 60}}, {});
    enter(&p->header);
    // The context click on node 1; the second entry deletes it.
    const win::Point on = onDesktop(px(60, 0).x, px(60, 0).y);
    // The click and the keys are queued together, because the menu has to find its input waiting
    // while processPending runs. Two steps down reach the second entry.
    win::test::queueMove(on);
    win::test::queueClick(on, 2);
    win::test::queueKey(win::vk::down);
    win::test::queueKey(win::vk::down);
    win::test::queueKey(win::vk::enter);
    win::test::processPending();
    ASSERT_NE(edited(), nullptr);
    EXPECT_EQ(pointsOf(edited()), (std::vector<Point>{px(0, 0), px(60, 60)}));
    // The deleted node was the current one, and the node before it takes over.
    EXPECT_EQ(currentNodeIndex(), 0);
    // A context click beside the nodes opens no menu and changes nothing.
    const win::Point beside = onDesktop(px(30, 30).x, px(30, 30).y);
    win::test::queueMove(beside);
    win::test::queueClick(beside, 2);
    win::test::processPending();
    ASSERT_NE(edited(), nullptr);
    EXPECT_EQ(pointsOf(edited()), (std::vector<Point>{px(0, 0), px(60, 60)}));
}

// No node is clicked, so the dialog works on node 0, which is current on entering. Its control is
// point 1; point 2 is the other control of the same curve but belongs to node 3 and must not move.
TEST_F(NodeEditorTest, ThePositionDialogMovesTheNodeWithItsControl) {
    PolylineElement* p = addPath({{0, 0}, {20, -20}, {40, -20}, {60, 0}, {90, 0}}, {B, 0, 0, 0, 0});
    const std::vector<Point> before = pointsOf(p);
    enter(&p->header);
    double shownX = 0, shownY = 0;
    char unit[16] = "", shownUnit[16] = "";
    getCurrentUnitName(d, unit);
    // The steps run while the dialog is open: the first reads the fields and changes x, the second
    // presses the button that accepts. The values are captured by reference because they are
    // checked after the dialog has closed.
    runScripted({[&](QplForm* f) {
                     shownX = getFormItemNumber(f, 4);
                     shownY = getFormItemNumber(f, 7);
                     getFormItemText(f, 5, shownUnit, sizeof shownUnit);
                     setFormItemNumber(f, 4, "%-.5g", shownX + 2);
                 },
                 [&](QplForm* f) { win::sendMessage(formItemWindow(f, 16), win::bm::click, 0, 0); }},
                [&] { return sendWindowMessage(frame, qplmsg::command, 114, 0); });
    // The node's place from the page corner, in the window's unit.
    double xCm = 0, yCm = 0;
    unitsPointToCm(d->viewVgc, before[0].x, before[0].y, &xCm, &yCm);
    EXPECT_NEAR(shownX, cmToCurrentUnit(d, xCm), 1e-3 * std::max(1.0, std::abs(shownX)));
    EXPECT_NEAR(shownY, cmToCurrentUnit(d, yCm), 1e-3 * std::max(1.0, std::abs(shownY)));
    // The unit field may be padded with blanks, which are cut off before the comparison.
    std::string shownName = shownUnit;
    while (!shownName.empty() && shownName.back() == ' ') shownName.pop_back();
    EXPECT_EQ(shownName, unit);
    ASSERT_NE(edited(), nullptr);
    const std::vector<Point> after = pointsOf(edited());
    const int32_t dx = cmToUnits(currentUnitToCm(d, 2.0));
    // The number passes through text with five significant digits, so the move is not exact. If
    // the unit is the centimetre, dx is 20000 and the tolerance 2 + 20 = 22.
    EXPECT_NEAR(after[0].x - before[0].x, dx, 2 + dx / 1000);
    // The y field was not changed, so y must not pick up any rounding from its displayed text.
    EXPECT_EQ(after[0].y, before[0].y);
    EXPECT_EQ(after[1].x - before[1].x, after[0].x - before[0].x) << "the node's control moves with it";
    EXPECT_EQ(after[1].y, before[1].y);
    for (size_t i = 2; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << i;
    // Cancel leaves the node.
    runScripted({[&](QplForm* f) {
                    // The new value is typed in before the dialog is cancelled, so an edit that
                    // was applied early would show up in the points.
                    setFormItemNumber(f, 4, "%-.5g", shownX + 5);
                    win::sendMessage(formItemWindow(f, 17), win::bm::click, 0, 0);
                }},
                [&] { return sendWindowMessage(frame, qplmsg::command, 114, 0); });
    EXPECT_EQ(pointsOf(edited()), after);
}

TEST_F(NodeEditorTest, ADragPastTheViewScrollsItAndTheNodeFollows) {
    zoomGraph(v, zoomkind::twice, 0);
    win::test::processPending();
    // step and c were taken from the view at the old zoom and are needed again for px, so both are
    // renewed before the path is placed.
    step = viewLength(d, 1);
    c = centre();
    PolylineElement* p = addPath({{0, 0}, {60, 0}, {60, 60}}, {});
    enter(&p->header);
    const int32_t scrollBefore = v->scrollY;
    press(px(60, 60));
    moveTo(px(60, 80));
    // Below the view's bottom edge, the pointer held still (the captured
    // pointer's moves, as the view gets them).
    const Point node = toDevice(px(60, 80).x, px(60, 80).y);
    QplMouseEvent below{1, 0, 1, static_cast<int16_t>(node.x), static_cast<int16_t>(v->view.y + v->view.h + 5), 0};
    // The press and the moves must have been handled before the next event is sent straight to the
    // view, or the drag would not be running yet.
    win::test::processPending();
    // During a drag the moving points are read from workingPoints; the element itself is compared
    // only after the release.
    ASSERT_NEAR(workingPoints()[2].y, px(60, 80).y, 2 * step);
    sendWindowMessage(v, qplmsg::mouseMove, reinterpret_cast<intptr_t>(&below), 0);
    std::vector<int32_t> ys{workingPoints()[2].y};
    for (int i = 0; i < 3; ++i) {
        // Timer messages are sent directly, so the scroll steps do not depend on real time. Three
        // of them give four recorded positions.
        sendWindowMessage(v, qplmsg::timer, 0, 0);
        ys.push_back(workingPoints()[2].y);
    }
    EXPECT_NE(v->scrollY, scrollBefore) << "the view scrolled";
    // Every step moves the node on in the same direction.
    for (size_t i = 1; i < ys.size(); ++i) {
        EXPECT_NE(ys[i], ys[i - 1]) << i;
        // The sign of the first step sets the direction the others must share, so the test does
        // not depend on which way y grows.
        EXPECT_EQ(ys[i] < ys[i - 1], ys[1] < ys[0]) << i;
    }
    // Back inside the view nothing scrolls any more; the release keeps the
    // scrolled position.
    QplMouseEvent inside = below;
    inside.y = static_cast<int16_t>(v->view.y + v->view.h - 5);
    sendWindowMessage(v, qplmsg::mouseMove, reinterpret_cast<intptr_t>(&inside), 0);
    const int32_t scrolled = v->scrollY;
    const int32_t y = workingPoints()[2].y;
    // One more timer message shows that scrolling has really stopped and is not just waiting for
    // its next step.
    sendWindowMessage(v, qplmsg::timer, 0, 0);
    EXPECT_EQ(v->scrollY, scrolled);
    QplMouseEvent release = inside;
    release.down = 0;
    sendWindowMessage(v, qplmsg::mouseButton, reinterpret_cast<intptr_t>(&release), 0);
    EXPECT_EQ(pointsOf(edited())[2].y, y) << "the release writes the scrolled position back";
}

TEST_F(NodeEditorTest, DraggedNodesSnapToOtherElementsButNotToTheirOwn) {
    struct Case {
        const char* what;
        int16_t snapping;
        Point to;       // where the pointer is released
        Point expected; // where node 1 lands
    } cases[] = {
        {"onto the corner of the rectangle", 1, {102, -2}, {100, 0}},
        {"without object snapping at the pointer", 0, {102, -2}, {102, -2}},
        {"not onto a point of the edited path", 1, {62, 58}, {62, 58}},
    };
    // Made once and kept at position 1; the paths come after it and are removed from the end, so
    // the cases share the same snap target.
    RectElement* r = addRect(px(100, 0).x, px(100, 0).y, px(140, 40).x, px(140, 40).y);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        objectSnapping = k.snapping;
        PolylineElement* p = addPath({{0, 0}, {60, 0}, {60, 60}}, {});
        enter(&p->header);
        dragFromTo(px(60, 0), px(k.to.x, k.to.y));
        ASSERT_NE(edited(), nullptr) << k.what;
        const Point landed = polylinePoints(edited())[1];
        // The snapped case is compared exactly with the rectangle's own corner, since snapping
        // takes over that point. The pointer was released two pixels off on both axes.
        if (k.snapping && k.expected.x == 100)
            EXPECT_EQ(landed, (Point{r->xMin, r->yMin})) << k.what;
        else
            EXPECT_NEAR_POINT(landed, px(k.expected.x, k.expected.y), 2 * step);
        leaveNodeEditor(v, 0);
        endToolTracking(v, 1);
        removeElement(d, at(count()));
    }
    objectSnapping = 0;
}

TEST_F(NodeEditorTest, PathsOfferTheirStylesAndPropertiesInTheElementMenu) {
    const std::vector<Point> points{px(0, 0), px(40, 10), px(80, 0)};
    ElementLineAttr line{};
    line.packed = linebits::pack(0, 0, 1, 1);
    const FreehandParams params{reinterpret_cast<const int32_t*>(points.data()), 6, &line, nullptr, nullptr};
    ASSERT_NE(createElement(elementtype::openPolyline, d, &params), nullptr);
    // Gives the second of the two path types: position 1 holds an open polyline, position 2 a
    // polyline, and both must offer the same entries.
    addPath({{0, 60}, {40, 70}, {80, 60}}, {});
    const auto properties = static_cast<int32_t>(ids::grapheditor::menuProperties);
    for (int32_t position : {1, 2}) {
        GraphElement* e = at(position);
        const Point on = toDevice(e->bounds.x + e->bounds.w / 2, e->bounds.y);
        ContextMenuSpec spec{};
        ASSERT_EQ(buildElementMenu(d, e, on.x, on.y, &spec), 1);
        EXPECT_EQ(spec.sections[0][0].id, static_cast<int32_t>(ids::grapheditor::menuLineStyle)) << position;
        EXPECT_EQ(spec.sections[0][1].id, static_cast<int32_t>(ids::grapheditor::menuFillPattern)) << position;
        bool offered = false;
        // The place of the properties entry within its section is left open, so the whole section
        // is searched.
        for (int16_t i = 0; i < spec.sectionCounts[2]; ++i) offered = offered || spec.sections[2][i].id == properties;
        EXPECT_TRUE(offered) << "type " << int(e->type);
    }
    // A member of a group offers no properties of its own.
    GroupElement* g = groupTwo(at(1), at(2));
    ASSERT_NE(g, nullptr);
    // Grouping leaves the members at their positions, so position 1 is still the first path. A
    // group number other than 0 confirms that it is now a member, without which the last check
    // would be about a free element.
    GraphElement* member = at(1);
    ASSERT_NE(member->groupNumber, 0);
    ContextMenuSpec spec{};
    const Point on = toDevice(member->bounds.x, member->bounds.y);
    ASSERT_EQ(buildElementMenu(d, member, on.x, on.y, &spec), 1);
    for (int16_t i = 0; i < spec.sectionCounts[2]; ++i) EXPECT_NE(spec.sections[2][i].id, properties);
}
