// The ellipse and arc tools in the graph window: quarter arcs dragged in the
// four directions as pies or open arcs, ellipses and circles from the corner
// of their box, the handle mode of the centre and the two angles with its
// status, the dialog of radii and angles, and pies told from arcs on the
// screen.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tool_fixture.h"
#include "framework/windows/formitems.h"
#include "graph/editor/graphpalettes.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/arcedit.h"
#include "graph/editor/units.h"
#include "graph/model/elements/arcelement.h"
#include "resources/stringids.h"
#include "tests/views/dialog_fixture.h"

namespace {

// Item numbers of the dialog of radii and angles: the two radii, the x radius's unit, the two
// buttons and the two angles. The scripted steps find the fields by number alone, so a change in
// the form's numbering has to be followed here.
constexpr int16_t kRxItem = 4, kRxUnitItem = 5, kRyItem = 7, kOkItem = 9, kCancelItem = 10, kStartItem = 14,
                  kEndItem = 17;

} // namespace

// Tests give offsets in pixels from the view's centre. px() turns such an offset into a page
// point, seen() into the page point the view reports for that pixel, and onDesktop() takes a page
// point to where the simulated pointer goes. Lengths are written as multiples of `step`, the page
// units of one pixel.
class ArcToolsTest : public ToolTest {
protected:
    // An ASSERT that fails in the middle of a test can leave the handle mode running. Esc ends it
    // and the pending messages are run while the window is still there; the base fixture is torn
    // down last.
    void TearDown() override {
        if (arcHandleElement()) win::test::pressKey(win::vk::esc);
        win::test::processPending();
        freeModalStack();
        ToolTest::TearDown();
    }

public:
    // The cast is unchecked, so a test that isn't sure of the type looks at header.type first.
    // Positions count from 1.
    ArcElement* arcAt(int32_t position) { return reinterpret_cast<ArcElement*>(at(position)); }
    // The page point the view reports for the pixel `dx`, `dy` from the centre.
    Point seen(Point offset) {
        // Going from page to pixel and back applies the rounding that a mouse position goes
        // through. That is why the tests can compare centres and radii exactly with this point,
        // where the raw px() value could be off by a fraction of a pixel.
        const Point pixel = toDevice(px(offset.x, offset.y).x, px(offset.x, offset.y).y);
        Point p{};
        deviceToDocPoint(d, pixel.x, pixel.y, &p.x, &p.y);
        return p;
    }
    // A creation tool of `type` started where the button went down at the
    // pixel offset (0, 0), the pointer through `path`, released at its end.
    Point drag(uint8_t type, int16_t subTool, const std::vector<Point>& path, int32_t minimum = 3) {
        const Point start = seen({0, 0});
        win::test::movePointer(onDesktop(start.x, start.y));
        // `minimum` counts pixels and the tool takes page units, so the default of 3 becomes 3 *
        // step.
        EXPECT_EQ(startElementCreation(type, d, subTool, start.x, start.y, minimum * step), 1);
        for (const Point& o : path) win::test::movePointer(onDesktop(px(o.x, o.y).x, px(o.x, o.y).y));
        // An empty path releases the button where it went down, which makes the drag a plain
        // click.
        const Point end = path.empty() ? px(0, 0) : px(path.back().x, path.back().y);
        win::test::releaseButton(onDesktop(end.x, end.y));
        win::test::processPending();
        // The start is returned because the expected centre and radii are computed from the press
        // as well as from the pointer.
        return start;
    }
    // Angles and the rotation are in tenths of a degree: 900 is a quarter turn and 3600 a full
    // one. `filled` makes a pie of a partial arc; without it the arc is open.
    ArcElement* addArc(Point centre, int32_t rx, int32_t ry, int16_t start, int16_t end, bool filled,
                       int16_t rotation = 0) {
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        fill.kind = filled ? 1 : 0;
        fill.colour = {0, 0, 255, 0};
        // The parameters hold pointers to the two local attributes, so these have to live until
        // createElement has returned.
        const ArcParams p{centre.x, centre.y, rx, ry, start, end, rotation, &line, &fill, nullptr};
        return reinterpret_cast<ArcElement*>(createElement(elementtype::ellipse, d, &p));
    }
    std::string statusText() {
        std::string text = win::windowText(formItemWindow(d->objectPalette, objectitem::status));
        // The field can be padded with blanks. For a text of nothing but blanks find_last_not_of
        // returns npos, npos + 1 wraps to 0, and the erase leaves an empty string.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // The pointer is moved to the place before the button goes down, and the messages are run
    // before returning, so a test can look at the state after each part of a gesture.
    void press(Point p) {
        win::test::movePointer(onDesktop(p.x, p.y));
        win::test::pressButton(onDesktop(p.x, p.y));
        win::test::processPending();
    }
    void moveTo(Point p) {
        win::test::movePointer(onDesktop(p.x, p.y));
        win::test::processPending();
    }
    void release(Point p) {
        win::test::releaseButton(onDesktop(p.x, p.y));
        win::test::processPending();
    }
};

// The centre takes its x from the pointer and its y from the press. For a drag right and up, the
// press lies left of that centre, at 180 degrees, and the pointer above it, at 90, so the arc is
// stored as 900 to 1800. For left and down the press is at the right, and the end is stored as
// 3600, not 0, to keep it above the start of 2700.
TEST_F(ArcToolsTest, AQuarterArcRunsFromThePressToThePointerAboutTheCentrePxSy) {
    // With a filled default, the fill shows whether the sub-tool was respected: the pie takes it
    // over and the open arc has to drop it.
    d->defaultFill.kind = 1;
    struct Case {
        const char* what;
        int16_t subTool;
        Point to; // pixel offset from S; page y grows downwards
        int16_t start, end;
    } cases[] = {
        {"right and up, pie", 1, {40, -30}, 900, 1800},
        {"right and down, arc", 2, {40, 30}, 1800, 2700},
        {"left and up, pie", 1, {-40, -30}, 0, 900},
        {"left and down, arc", 2, {-40, 30}, 2700, 3600},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The half-way point gives the tool a pointer move before the final one, so the result
        // must come from the last position and not from the first move.
        const Point s = drag(elementtype::ellipse, k.subTool, {{k.to.x / 2, k.to.y / 2}, k.to});
        // A cleared override handler shows that the tool has given the mouse back to the view
        // after the release.
        EXPECT_EQ(v->overrideHandler, nullptr);
        ASSERT_EQ(count(), 1);
        ArcElement* a = arcAt(1);
        ASSERT_EQ(a->header.type, elementtype::ellipse);
        const Point p = seen(k.to);
        EXPECT_EQ(a->cx, p.x);
        EXPECT_EQ(a->cy, s.y);
        EXPECT_EQ(a->rx, std::abs(p.x - s.x));
        EXPECT_EQ(a->ry, std::abs(p.y - s.y));
        EXPECT_EQ(a->start, k.start);
        EXPECT_EQ(a->end, k.end);
        EXPECT_EQ(a->rotation, 0);
        EXPECT_EQ(a->fill.kind, k.subTool == 1 ? 1 : 0) << "a pie keeps the default fill, an arc has none";
        EXPECT_TRUE(a->header.flags & elementflag::selected);
        // The undo also empties the list for the next case, which expects exactly one element.
        undoStep(frame);
        win::test::processPending();
        EXPECT_EQ(count(), 0) << "one undo step takes it away";
    }
}

TEST_F(ArcToolsTest, AClickOrADragWithinTheMinimumCreatesNoArc) {
    selectTool(frame, graphtool::arc, 1);
    drag(elementtype::ellipse, 1, {});
    EXPECT_EQ(v->overrideHandler, nullptr) << "the click ends the tool";
    EXPECT_EQ(count(), 0);
    // Long in x but short in y: nothing, and back to the pointer tool.
    selectTool(frame, graphtool::arc, 1);
    // 40 pixels across pass the minimum of 3, but 1 pixel up does not. Both directions have to
    // reach it, as an arc needs two radii.
    drag(elementtype::ellipse, 1, {{40, -1}}, 3);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(d->tool, graphtool::pointer);
    // Esc while dragging.
    const Point s = seen({0, 0});
    win::test::movePointer(onDesktop(s.x, s.y));
    // Started by hand because drag() ends with a release, and here Esc has to arrive while the
    // creation is still going on.
    ASSERT_EQ(startElementCreation(elementtype::ellipse, d, 2, s.x, s.y, 3 * step), 1);
    win::test::movePointer(onDesktop(px(40, 30).x, px(40, 30).y));
    win::test::pressKey(win::vk::esc);
    win::test::processPending();
    EXPECT_EQ(v->overrideHandler, nullptr);
    EXPECT_EQ(count(), 0);
}

// The box is halved in whole page units: a width of 101 gives a radius of 50 and a centre 50 right
// of the anchor. A circle takes the larger distance for both sides, so the drag of 10 by -50
// pixels becomes a circle 50 pixels across.
TEST_F(ArcToolsTest, EllipsesGrowRightAndDownFromTheAnchorCirclesTakeTheLargerDistance) {
    struct Case {
        const char* what;
        int16_t subTool;
        Point to;
    } cases[] = {
        {"ellipse", 3, {60, 20}},
        {"ellipse dragged up and left", 3, {-60, -20}},
        {"circle", 0, {60, 20}},
        {"circle, taller than wide", 0, {10, -50}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Point s = drag(elementtype::ellipseTool, k.subTool, {{k.to.x / 3, k.to.y / 3}, k.to});
        ASSERT_EQ(count(), 1);
        ArcElement* a = arcAt(1);
        ASSERT_EQ(a->header.type, elementtype::ellipse);
        const Point p = seen(k.to);
        // The box starts one page unit right of and below the press, so the distances are measured
        // from there and not from the press itself.
        const Point anchor{s.x + 1, s.y + 1};
        int32_t dx = std::abs(p.x - anchor.x), dy = std::abs(p.y - anchor.y);
        if (k.subTool == 0) dx = dy = std::max(dx, dy);
        EXPECT_EQ(a->rx, dx / 2);
        EXPECT_EQ(a->ry, dy / 2);
        EXPECT_EQ(a->cx, anchor.x + dx / 2) << "right of the anchor whichever way the pointer went";
        EXPECT_EQ(a->cy, anchor.y + dy / 2);
        EXPECT_EQ(a->start, 0);
        EXPECT_EQ(a->end, 3600);
        // Removed straight from the list, so that the next case finds its element at position 1
        // again.
        removeElement(d, at(1));
    }
}

TEST_F(ArcToolsTest, ThePaletteToolDrawsInTheWindow) {
    // The arc tool's sub-tool 2 (open arcs) and sub-tool 0 (circles), as a
    // user chooses and drags them.
    selectTool(frame, graphtool::arc, 2);
    // Unlike drag(), this leaves it to the window to start the tool chosen in the palette. Right
    // and up gives the quarter from 900 to 1800 once more.
    dragFrom(px(0, 0), px(50, -40));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(arcAt(1)->start, 900);
    EXPECT_EQ(arcAt(1)->end, 1800);
    EXPECT_EQ(arcAt(1)->fill.kind, 0);
    selectTool(frame, graphtool::arc, 0);
    dragFrom(px(-100, -100), px(-60, -90));
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(arcAt(2)->rx, arcAt(2)->ry);
    // The drag is 40 pixels wide and 10 high. The larger distance is the diameter, so the radius
    // is about 20 pixels, with 2 pixels left for rounding.
    EXPECT_NEAR(arcAt(2)->rx, 20 * step, 2 * step);
    EXPECT_EQ(isPartialArc(arcAt(2)), 0);
}

TEST_F(ArcToolsTest, TheEndHandleDraggedLeftOfTheCentreSetsHalfATurn) {
    const int32_t rx = 60 * step, ry = 40 * step;
    ArcElement* a = addArc(seen({0, 0}), rx, ry, 0, 900, false);
    repaint(v);
    // A double click on the outline starts the handle mode.
    const double t = std::numbers::pi / 4;
    // The point (rx cos t, ry sin t) lies on the ellipse for any t, and 45 degrees lies within the
    // drawn quarter. The y part is subtracted because page y grows downwards.
    doubleClickAt({a->cx + int32_t(rx * std::cos(t)), a->cy - int32_t(ry * std::sin(t))});
    ASSERT_EQ(arcHandleElement(), &arcAt(1)->header);
    EXPECT_EQ(d->tool, graphtool::nodeEdit);
    // The end handle at 90 degrees goes left of the centre.
    press({a->cx, a->cy - ry});
    moveTo(px(-30, -5));
    moveTo(px(-60, 0));
    // The status shows the angle between start and end and its share of a full turn: from 0 to 180
    // degrees is 1800 of 3600 tenths, or 50 percent.
    EXPECT_EQ(statusText(), "w=180.0  50.00%");
    release(px(-60, 0));
    // Taken from the list again after the edit instead of trusting the earlier pointer.
    a = arcAt(1);
    EXPECT_EQ(a->start, 0);
    EXPECT_EQ(a->end, 1800);
    // The quarter from 0 to 90 degrees reached no further left than the centre. With the end at
    // 180 degrees the arc touches its leftmost point, cx - rx.
    EXPECT_EQ(a->header.bounds.x, a->cx - rx) << "the bounds follow the new angle";
    // The centre handle moves the arc, the angles stay.
    const Point centre{a->cx, a->cy};
    press(centre);
    moveTo(px(10, 0));
    moveTo(px(20, 10));
    release(px(20, 10));
    a = arcAt(1);
    EXPECT_EQ(a->cx, seen({20, 10}).x);
    EXPECT_EQ(a->cy, seen({20, 10}).y);
    EXPECT_EQ(a->end, 1800);
    // A press beside the handles ends the mode; one undo step for all of it.
    press(px(-90, 60));
    release(px(-90, 60));
    EXPECT_EQ(arcHandleElement(), nullptr);
    EXPECT_EQ(v->overrideHandler, nullptr);
    EXPECT_EQ(d->tool, graphtool::pointer);
    undoStep(frame);
    win::test::processPending();
    // Both the angle and the move went into the same step, so a single undo brings back the end of
    // 900 and the old centre.
    EXPECT_EQ(arcAt(1)->end, 900);
    EXPECT_EQ(arcAt(1)->cx, centre.x);
}

TEST_F(ArcToolsTest, TheAngleOfATurnedArcIsMeasuredOnItsOwnAxes) {
    const int32_t rx = 80 * step, ry = 30 * step;
    ArcElement* a = addArc(seen({0, 0}), rx, ry, 0, 900, false, 300);
    repaint(v);
    // Starts the handle mode directly, without the double click on the outline.
    ASSERT_EQ(editElementProperties(d, &a->header, 0), 1);
    // The start handle lies on the turned x axis.
    Rotation turn{};
    initRotation(a->cx, a->cy, 300, &turn);
    Point handle{a->cx + rx, a->cy};
    rotatePoint(&handle.x, &handle.y, turn);
    // To the point of 45 degrees of the turned ellipse.
    const double t = std::numbers::pi / 4;
    // A t of 45 degrees on an 80 by 30 ellipse is about (56.6, 21.2), which a plain protractor
    // would read as some 20.6 degrees. The stored start is expected near 450, so the angle is the
    // ellipse's own parameter t, taken after undoing the turn of 30 degrees.
    Point target{a->cx + int32_t(std::lround(rx * std::cos(t))), a->cy - int32_t(std::lround(ry * std::sin(t)))};
    rotatePoint(&target.x, &target.y, turn);
    press(handle);
    moveTo(target);
    release(target);
    // The pointer only reaches whole pixels, hence a tolerance of 1.5 degrees.
    EXPECT_NEAR(arcAt(1)->start, 450, 15);
    EXPECT_EQ(arcAt(1)->end, 900);
}

// Typed angles are cut to tenths and brought into one turn: 30.57 gives 305, -90 gives 2700, and
// 720.5 gives 7205 - 7200 = 5. An end that comes out as 0 is stored as 3600, since 0 to 0 would be
// an empty arc.
TEST_F(ArcToolsTest, TheDialogShowsRadiiAndWholeDegreesAndStoresAFullTurnForAnEndOfZero) {
    d->unit = 1; // cm
    struct Case {
        const char* start;
        const char* end;
        const char* rx;
        int16_t storedStart, storedEnd;
    } cases[] = {
        {"0", "360", "2", 0, 3600},    {"0", "0", "2", 0, 3600},     {"30.57", "90", "2", 305, 900},
        {"-90", "45", "2", 2700, 450}, {"10", "720.5", "2", 100, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.start) + " to " + k.end);
        // The start of 305 is chosen for its odd tenth: the dialog must show 30. The y radius
        // isn't typed by the script and has to come back unchanged.
        ArcElement* a = addArc(px(0, 0), kUnitsPerCm, kUnitsPerCm / 2, 305, 900, false);
        std::string shownRx, shownUnit, shownStart, shownEnd;
        // The first step reads the fields before it overwrites them, the second one presses OK.
        // The last argument of runScripted is the action that opens the dialog.
        runScripted({[&](QplForm* f) {
                         shownRx = trimmedItemText(f, kRxItem);
                         shownUnit = trimmedItemText(f, kRxUnitItem);
                         shownStart = trimmedItemText(f, kStartItem);
                         shownEnd = trimmedItemText(f, kEndItem);
                         setFormItemText(f, kStartItem, k.start);
                         setFormItemText(f, kEndItem, k.end);
                         setFormItemText(f, kRxItem, k.rx);
                     },
                     [&](QplForm* f) { win::sendMessage(formItemWindow(f, kOkItem), win::bm::click, 0, 0); }},
                    [&] {
                        // The element menu's dimensions entry.
                        return getElementClass(elementtype::ellipse)
                            ->handleMessage(d, elementmsg::menuCommand, &a->header,
                                            static_cast<intptr_t>(ids::grapheditor::menuGeometry));
                    });
        EXPECT_EQ(shownRx, "1");
        EXPECT_EQ(shownUnit, "cm");
        EXPECT_EQ(shownStart, "30") << "tenths are dropped";
        EXPECT_EQ(shownEnd, "90");
        a = arcAt(count());
        EXPECT_EQ(a->start, k.storedStart);
        EXPECT_EQ(a->end, k.storedEnd);
        EXPECT_EQ(a->rx, 2 * kUnitsPerCm);
        EXPECT_EQ(a->ry, kUnitsPerCm / 2);
        undoStep(frame);
        win::test::processPending();
        EXPECT_EQ(arcAt(count())->end, 900) << "one undo step";
        removeElement(d, at(count()));
    }
    // Cancel changes nothing.
    ArcElement* a = addArc(px(0, 0), kUnitsPerCm, kUnitsPerCm, 0, 900, false);
    // Here the dialog is opened by a direct call instead of the menu command, and an angle and a
    // radius are both changed, so that Cancel has something to discard in each.
    runScripted({[&](QplForm* f) {
                     setFormItemText(f, kEndItem, "180");
                     setFormItemText(f, kRyItem, "5");
                 },
                 [&](QplForm* f) { win::sendMessage(formItemWindow(f, kCancelItem), win::bm::click, 0, 0); }},
                [&] { return editEditorGeometry(d, &a->header); });
    EXPECT_EQ(arcAt(1)->end, 900);
    EXPECT_EQ(arcAt(1)->ry, kUnitsPerCm);
}

TEST_F(ArcToolsTest, APieIsFilledInsideItsWedgeAnArcIsNot) {
    // With centres 40 pixels apart and radii of 30, the pie ends 10 pixels short of the arc's
    // centre, so neither shape gets into the other's probes.
    const int32_t r = 30 * step;
    addArc(px(-100, 0), r, r, 0, 900, true);
    addArc(px(-60, 0), r, r, 0, 900, false);
    repaint(v);
    // Both left of the view's centre, where the page ends. Half way
    // out along 45 degrees, inside the wedge; and in the quarter opposite,
    // outside it.
    const int32_t in = int32_t(r / 2 * std::cos(std::numbers::pi / 4));
    struct Probe {
        Point centre;
        int32_t dx, dy;
        bool painted;
        const char* what;
    } probes[] = {
        {px(-100, 0), in, -in, true, "inside the pie"},
        {px(-100, 0), -in, in, false, "outside the pie's wedge"},
        {px(-100, 0), r / 2, 0, true, "on the pie's radius along the x axis"},
        {px(-60, 0), in, -in, false, "inside the arc"},
        {px(-60, 0), r / 2, 0, false, "where an arc has no radius"},
        {px(-60, 0), int32_t(r * std::cos(std::numbers::pi / 4)), -int32_t(r * std::sin(std::numbers::pi / 4)), true,
         "on the arc"},
    };
    for (const Probe& k : probes) {
        SCOPED_TRACE(k.what);
        const Point p = toDevice(k.centre.x + k.dx, k.centre.y + k.dy);
        // The outline is one pixel wide: look at the pixel and its neighbours.
        bool painted = false;
        for (int32_t oy = -1; oy <= 1; ++oy)
            for (int32_t ox = -1; ox <= 1; ++ox) painted = painted || viewPixel(v, p.x + ox, p.y + oy) != 0xFFFFFFu;
        EXPECT_EQ(painted, k.painted);
    }
}

// A start of 0 and an end of 3600 fall on the same point, cx + r, so one pixel there answers for
// both handles. It must not be left white by the second of them.
TEST_F(ArcToolsTest, AWholeEllipseShowsItsMeetingEndHandleOnce) {
    // Left of the view's centre, where the page ends.
    const int32_t r = 30 * step;
    ArcElement* a = addArc(px(-120, 0), r, r, 0, 3600, false);
    repaint(v);
    ASSERT_EQ(editElementProperties(d, &a->header, 0), 1);
    win::test::processPending();
    // Looked at off the handles' centres, away from the outline.
    for (const Point& h : {Point{a->cx + r, a->cy}, Point{a->cx, a->cy}}) {
        const Point p = toDevice(h.x, h.y);
        // Two pixels left and down stays inside the handle. Beside the rightmost point the outline
        // runs almost upright, so it does not reach this pixel and can't be mistaken for the
        // handle.
        EXPECT_NE(viewPixel(v, p.x - 2, p.y + 2), 0xFFFFFFu) << "handle at " << p.x << "," << p.y;
    }
    win::test::pressKey(win::vk::esc);
    win::test::processPending();
    EXPECT_EQ(arcHandleElement(), nullptr);
    const Point p = toDevice(a->cx, a->cy);
    EXPECT_EQ(viewPixel(v, p.x - 2, p.y + 2), 0xFFFFFFu) << "the handles go with the mode";
}
