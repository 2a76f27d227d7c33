// Line elements in the graph window: the line tool and its three
// directions, the length and angle dialog, the attribute set without the
// line bit, rotation and skew in place, and editing as a two-point path
// that comes back as a line.
#include <cmath>
#include <string>
#include <vector>

#include "tool_fixture.h"
#include "framework/windows/crossthread.h"
#include "graph/editor/snapping.h"
#include "graph/editor/tools/linetool.h"
#include "graph/editor/tools/nodeeditor.h"
#include "graph/editor/units.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elements/lineelement.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elements/shapeattributes.h"
#include "tests/views/dialog_fixture.h"

namespace {

// Item numbers of the length and angle dialog, used to read, fill and click its fields.
constexpr int16_t kAngleItem = 2, kLengthItem = 3, kOkItem = 6, kUnitItem = 9;

} // namespace

class LinesTest : public ToolTest {
protected:
    // A test that stops halfway can leave the node editor open. It is left first, while the view
    // it works on still exists; the base fixture is torn down last.
    void TearDown() override {
        if (nodeEditorElement()) leaveNodeEditor(v, 0);
        freeModalStack();
        ToolTest::TearDown();
    }

public:
    // Creates the line directly in document coordinates, without the tool. Tests rely on the width
    // of 300 to see whether an edit kept or replaced the line attributes.
    LineElement* addLine(Point a, Point b, const char* name = nullptr) {
        ElementLineAttr line{};
        line.width = 300;
        line.packed = linebits::pack(0, 0, 1, 1);
        // The parameters hold the address of the local `line`, which has to live until
        // createElement returns.
        const LineParams p{a.x, a.y, b.x, b.y, &line, name};
        return reinterpret_cast<LineElement*>(createElement(elementtype::line, d, &p));
    }
    // Positions count from 1. The cast holds only if the element there is a line, so tests that
    // change the kind check the type first.
    LineElement* lineAt(int32_t position) { return reinterpret_cast<LineElement*>(at(position)); }
    // The line tool from the pixel offset `from`, the pointer through
    // `path`, released at its last point (or Esc before the release).
    void drawLine(int16_t mode, Point from, const std::vector<Point>& path, int32_t minimum, bool escape = false) {
        // The offset goes to a device pixel and back to a document point, so the line starts where
        // that pixel maps to. This can differ slightly from px(), hence the tolerances in the
        // tests.
        const Point pixel = toDevice(px(from.x, from.y).x, px(from.x, from.y).y);
        Point start{};
        deviceToDocPoint(d, pixel.x, pixel.y, &start.x, &start.y);
        win::test::movePointer(onDesktop(start.x, start.y));
        // The minimum is given in pixels and multiplied by `step`, the document units per pixel.
        ASSERT_EQ(startElementCreation(elementtype::line, d, mode, start.x, start.y, minimum * step), 1);
        for (const Point& o : path) win::test::movePointer(onDesktop(px(o.x, o.y).x, px(o.x, o.y).y));
        if (escape) {
            win::test::pressKey(win::vk::esc);
        } else {
            // The release happens at the last point of the path, so `path` must not be empty.
            const Point end = px(path.back().x, path.back().y);
            win::test::releaseButton(onDesktop(end.x, end.y));
        }
        // Queued messages have to run before the caller looks at the element list.
        win::test::processPending();
    }
};

TEST_F(LinesTest, TheToolDrawsFreeHorizontalAndVerticalLinesAboveTheMinimumSize) {
    struct Case {
        const char* what;
        // 2 draws freely, 1 locks the line to the horizontal, 0 to the vertical.
        int16_t mode;
        std::vector<Point> path;
        // In pixels. With a minimum of 5, an end at {4, 4} is too near on both axes and creates
        // nothing, while {8, 2} passes in x and that is enough.
        int32_t minimum;
        bool escape;
        bool created;
        Point end; // pixel offset of the end point
    } cases[] = {
        {"free", 2, {{10, 5}, {40, 30}}, 5, false, true, {40, 30}},
        {"horizontal keeps y1", 1, {{10, 5}, {40, 30}}, 5, false, true, {40, 0}},
        {"vertical keeps x1", 0, {{10, 5}, {40, 30}}, 5, false, true, {0, 30}},
        {"within the minimum in x and y", 2, {{3, 2}, {4, 4}}, 5, false, false, {}},
        {"longer than the minimum in x only", 2, {{8, 2}}, 5, false, true, {8, 2}},
        {"Esc", 2, {{10, 5}, {40, 30}}, 5, true, false, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        drawLine(k.mode, {0, 0}, k.path, k.minimum, k.escape);
        // The tool must have given up the pointer whether it ended by release or by Esc.
        EXPECT_EQ(v->overrideHandler, nullptr);
        if (!k.created) {
            EXPECT_EQ(count(), 0);
            // Nothing was created, so there is no step to undo.
            continue;
        }
        ASSERT_EQ(count(), 1);
        LineElement* l = lineAt(1);
        ASSERT_EQ(l->header.type, elementtype::line);
        EXPECT_NEAR(l->x1, px(0, 0).x, step);
        EXPECT_NEAR(l->y1, px(0, 0).y, step);
        // The locked coordinate is compared exactly, without the pixel tolerance of the free ends:
        // it has to equal the start's.
        if (k.mode == 1) {
            EXPECT_EQ(l->y2, l->y1);
        }
        if (k.mode == 0) {
            EXPECT_EQ(l->x2, l->x1);
        }
        EXPECT_NEAR(l->x2, px(k.end.x, k.end.y).x, 2 * step);
        EXPECT_NEAR(l->y2, px(k.end.x, k.end.y).y, 2 * step);
        EXPECT_TRUE(l->header.flags & elementflag::selected);
        // One undo step takes it away.
        undoStep(frame);
        win::test::processPending();
        // The list must be empty again, since the next case expects its line at position 1.
        EXPECT_EQ(count(), 0);
    }
}

TEST_F(LinesTest, TheStatusShowsTheAngleCounterClockwiseAndTheLength) {
    const int32_t cm = kUnitsPerCm;
    d->unit = 1; // cm
    struct Case {
        // The angle runs counter-clockwise while y grows downwards: {0, -2 cm} points up and reads
        // 90, {cm, cm} points down to the right and reads 315 with length 1.414, the root of 2.
        // Coincident points read 270.
        Point to; // from (0, 0); page y grows downwards
        const char* status;
    } cases[] = {
        {{3 * cm, 0}, "w=0.000  l=3.000 cm"}, {{0, -2 * cm}, "w=90.00  l=2.000 cm"}, {{-cm, 0}, "w=180.0  l=1.000 cm"},
        {{0, 0}, "w=270.0  l=0.000 cm"},      {{cm, cm}, "w=315.0  l=1.414 cm"},
    };
    for (const auto& k : cases) EXPECT_EQ(formatLineStatus(d, 0, 0, k.to.x, k.to.y), k.status);
}

TEST_F(LinesTest, TheDialogShowsLengthAndAngleAndSetsTheEndPoint) {
    d->unit = 1; // cm
    // Coincident points: length 1 (one unit), angle 270.
    LineElement* l = addLine(px(0, 0), px(0, 0));
    std::string angle, length, unit;
    // The first step reads the fields before it overwrites them, the second presses OK. The last
    // argument opens the dialog that the steps act on.
    runScripted({[&](QplForm* f) {
                     angle = trimmedItemText(f, kAngleItem);
                     length = trimmedItemText(f, kLengthItem);
                     unit = trimmedItemText(f, kUnitItem);
                     // -45 degrees, 3 cm: the end turns 45 degrees clockwise on the page.
                     setFormItemText(f, kAngleItem, "-45");
                     setFormItemText(f, kLengthItem, "3");
                 },
                 [&](QplForm* f) { win::sendMessage(formItemWindow(f, kOkItem), win::bm::click, 0, 0); }},
                [&] { return editLineGeometry(d, &l->header); });
    EXPECT_EQ(angle, "270");
    EXPECT_EQ(length, "0.0001");
    EXPECT_EQ(unit, "cm");
    // Fetched again by position, so the checks do not depend on the pointer from before the edit.
    l = lineAt(1);
    const double dx = l->x2 - l->x1, dy = l->y2 - l->y1;
    // The shown length is one unit more than the distance, which is why coincident points show 1.
    // Entering 3 cm therefore gives a distance of 3 * kUnitsPerCm - 1; the tolerance covers
    // rounding of the end point to whole units.
    EXPECT_NEAR(std::hypot(dx, dy), 3 * kUnitsPerCm - 1, 2.0);
    // On the screen the end lies right of and below the start.
    const Point start = toDevice(l->x1, l->y1), end = toDevice(l->x2, l->y2);
    EXPECT_GT(end.x, start.x);
    EXPECT_GT(end.y, start.y) << "clockwise on the page";
    // At 45 degrees both sides are equal, apart from rounding to pixels.
    EXPECT_NEAR(end.x - start.x, end.y - start.y, 2);
    int32_t shownLength = 0;
    int16_t shownAngle = 0;
    measureLine(l, &shownLength, &shownAngle);
    // Tenths of a degree, brought into the full circle: -45 + 360 = 315.0, so 3150.
    EXPECT_EQ(shownAngle, 3150);
    // One undo step restores the point.
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(lineAt(1)->x2, lineAt(1)->x1);
    EXPECT_EQ(lineAt(1)->y2, lineAt(1)->y1);
}

TEST_F(LinesTest, AnAttributeSetWithoutTheLineBitChangesNothing) {
    LineElement* l = addLine(px(0, 0), px(40, 0));
    ShapeStyle style{};
    // Bit 1 stands for the line part. With mask 2 it is clear, so the width of 999 below must be
    // ignored and the setter answers null for no change.
    style.mask = 2;
    style.line.width = 999;
    EXPECT_EQ(setElementProperty(d, &l->header, propertycode::attributeSet, &style), nullptr);
    EXPECT_EQ(lineAt(1)->line.width, 300);
    style.mask = 1;
    EXPECT_NE(setElementProperty(d, &l->header, propertycode::attributeSet, &style), nullptr);
    EXPECT_EQ(lineAt(1)->line.width, 999);
    ShapeStyle read{};
    ASSERT_EQ(getElementProperty(&lineAt(1)->header, propertycode::attributeSet, &read), 1);
    EXPECT_EQ(read.mask, 1) << "a line has no fill";
}

TEST_F(LinesTest, RotationSkewAndMirrorKeepALine) {
    LineElement* l = addLine(px(0, 0), px(40, 0));
    Rotation r{};
    // The centre is the line's own first end point.
    initRotation(px(0, 0).x, px(0, 0).y, 300, &r);
    ASSERT_EQ(rotateElement(d, &l->header, &r), 1);
    l = lineAt(1);
    ASSERT_EQ(l->header.type, elementtype::line) << "rotated in place";
    // Rounding both ends to whole units can change the length a little.
    EXPECT_NEAR(std::hypot(l->x2 - l->x1, l->y2 - l->y1), 40.0 * step, 2.0);
    // The line was horizontal before, so differing y values show that it really turned.
    EXPECT_NE(l->y2, l->y1);
    DistortParams skew{};
    // The skew is measured against the bounds the line has after its rotation.
    skew.anchorX = l->header.bounds.x;
    skew.anchorY = l->header.bounds.y;
    skew.spanX = l->header.bounds.w;
    skew.spanY = l->header.bounds.h;
    skew.shiftX = 10 * step;
    ASSERT_EQ(skewElement(d, &l->header, &skew), 1);
    EXPECT_EQ(lineAt(1)->header.type, elementtype::line) << "skewed in place";
    l = lineAt(1);
    // A copy by value, because the mirrors rewrite the element that `l` points to.
    const LineElement before = *l;
    // The last argument 1 mirrors about a vertical axis: x becomes 2 * axis - x and y stays. The
    // second call applies the same formula again, so x comes back exactly.
    ASSERT_EQ(mirrorElement(d, &l->header, px(100, 0).x, 0, 1), 1);
    EXPECT_EQ(lineAt(1)->x1, 2 * px(100, 0).x - before.x1);
    EXPECT_EQ(lineAt(1)->y1, before.y1);
    ASSERT_EQ(mirrorElement(d, &l->header, px(100, 0).x, 0, 1), 1);
    EXPECT_EQ(lineAt(1)->x1, before.x1);
    EXPECT_EQ(lineAt(1)->x2, before.x2);
}

TEST_F(LinesTest, ADoubleClickedLineIsEditedAsAPathAndComesBackAsALine) {
    addLine(px(0, 0), px(60, 20), "Strich");
    // Halfway between {0, 0} and {60, 20}, so the double click lands on the line.
    const Point mid = px(30, 10);
    win::test::doubleClick(onDesktop(mid.x, mid.y));
    win::test::processPending();
    ASSERT_NE(nodeEditorElement(), nullptr) << "the double click opens the node editor";
    // While the editor is open the list holds a polyline in the line's place, with one node for
    // each end.
    EXPECT_EQ(at(1)->type, elementtype::polyline);
    EXPECT_EQ(reinterpret_cast<PolylineElement*>(at(1))->pointCount, 2);
    // The end moves; leaving gives a line with the moved end and the name.
    win::test::movePointer(onDesktop(px(60, 20).x, px(60, 20).y));
    // The press on the end node takes hold of it, and the move and release carry it from {60, 20}
    // to {70, 40}.
    win::test::pressButton(onDesktop(px(60, 20).x, px(60, 20).y));
    win::test::movePointer(onDesktop(px(70, 40).x, px(70, 40).y));
    win::test::releaseButton(onDesktop(px(70, 40).x, px(70, 40).y));
    win::test::processPending();
    // Esc leaves the node editor, and leaving turns the two-point path back into a line.
    win::test::pressKey(win::vk::esc);
    win::test::processPending();
    EXPECT_EQ(nodeEditorElement(), nullptr);
    ASSERT_EQ(count(), 1);
    ASSERT_EQ(at(1)->type, elementtype::line);
    LineElement* l = lineAt(1);
    // The end that was not dragged is compared exactly; the dragged one depends on pointer pixels
    // and gets a tolerance.
    EXPECT_EQ(l->x1, px(0, 0).x);
    EXPECT_NEAR(l->x2, px(70, 40).x, 2 * step);
    EXPECT_NEAR(l->y2, px(70, 40).y, 2 * step);
    EXPECT_STREQ(lineName(l), "Strich");
    // The width given by addLine has to survive both conversions.
    EXPECT_EQ(l->line.width, 300);
    // One undo step gives the line back as it was.
    undoStep(frame);
    win::test::processPending();
    ASSERT_EQ(at(1)->type, elementtype::line);
    EXPECT_EQ(lineAt(1)->x2, px(60, 20).x);
    EXPECT_STREQ(lineName(lineAt(1)), "Strich");
}
