// The polyline and freehand tools driven through the view as a user drives
// them: clicks, Backspace, double clicks, Esc and strokes.
#include <cstdlib>
#include <vector>

#include "tool_fixture.h"
#include "framework/windows/undolist.h"
#include "graph/editor/snapping.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elements/openpolyline.h"

class PolylineToolsTest : public ToolTest {
public:
    OpenPolylineElement* openAt(int32_t position) { return reinterpret_cast<OpenPolylineElement*>(at(position)); }
    void expectPoints(OpenPolylineElement* o, const std::vector<Point>& expected) {
        ASSERT_EQ(o->pointCount, int32_t(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(openPolylinePoints(o)[i].x, expected[i].x, 2 * step) << i;
            EXPECT_NEAR(openPolylinePoints(o)[i].y, expected[i].y, 2 * step) << i;
        }
    }
};

TEST_F(PolylineToolsTest, ClicksBackspaceAndADoubleClickCreateAnOpenPolylineWithUndo) {
    selectTool(frame, graphtool::polyline, -1);
    clickAt(px(0, 0)); // starts the tool on the press; its release is ignored
    ASSERT_NE(v->overrideHandler, nullptr);
    clickAt(px(40, 0));
    clickAt(px(40, 30));
    clickAt(px(80, 30));
    key(win::vk::backspace); // takes (80, 30) back
    EXPECT_EQ(count(), 0);
    doubleClickAt(px(0, 50));
    EXPECT_EQ(v->overrideHandler, nullptr);
    ASSERT_EQ(count(), 1);
    OpenPolylineElement* o = openAt(1);
    EXPECT_EQ(o->header.type, elementtype::openPolyline);
    expectPoints(o, {px(0, 0), px(40, 0), px(40, 30), px(0, 50)});
    EXPECT_TRUE(o->header.flags & elementflag::selected);
    EXPECT_EQ(linebits::lineMode(o->line.packed), linemode::drawn);
    EXPECT_EQ(linebits::lineMode(d->defaultLine.packed), linemode::drawn);
    EXPECT_EQ(o->fill.kind, 0);
    EXPECT_EQ(d->modified, 1);
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(count(), 0);
    redoStep(frame);
    win::test::processPending();
    ASSERT_EQ(count(), 1);
    expectPoints(openAt(1), {px(0, 0), px(40, 0), px(40, 30), px(0, 50)});
}

TEST_F(PolylineToolsTest, ToolEndingsThatCreateNothing) {
    struct Case {
        const char* what;
        void (*script)(PolylineToolsTest* t);
    } cases[] = {
        {"a double click right after the start", [](PolylineToolsTest* t) { t->doubleClickAt(t->px(0, 0)); }},
        {"Backspace with only the first point",
         [](PolylineToolsTest* t) {
             t->clickAt(t->px(0, 0));
             t->key(win::vk::backspace);
         }},
        {"Esc after two fixed points",
         [](PolylineToolsTest* t) {
             t->clickAt(t->px(0, 0));
             t->clickAt(t->px(30, 0));
             t->clickAt(t->px(30, 30));
             t->key(win::vk::esc);
         }},
    };
    for (const Case& k : cases) {
        selectTool(frame, graphtool::polyline, -1);
        k.script(this);
        EXPECT_EQ(v->overrideHandler, nullptr) << k.what;
        EXPECT_EQ(count(), 0) << k.what;
    }
}

class FreehandToolTest : public PolylineToolsTest {
protected:
    // A stroke through the pixel offsets, pressed at the first and
    // released at the last.
    void stroke(const std::vector<Point>& offsets, int32_t minimum) {
        // The start as the press under the pointer gives it: the page point
        // of the pixel under the pointer.
        const Point pixel = toDevice(px(offsets[0].x, offsets[0].y).x, px(offsets[0].x, offsets[0].y).y);
        Point start{};
        deviceToDocPoint(d, pixel.x, pixel.y, &start.x, &start.y);
        win::test::movePointer(onDesktop(start.x, start.y));
        ASSERT_EQ(startElementCreation(elementtype::freehandTool, d, 2, start.x, start.y, minimum), 1);
        for (const Point& o : offsets) {
            const Point p = px(o.x, o.y);
            win::test::movePointer(onDesktop(p.x, p.y));
        }
        const Point end = px(offsets.back().x, offsets.back().y);
        win::test::releaseButton(onDesktop(end.x, end.y));
        win::test::processPending();
    }
};

TEST_F(FreehandToolTest, ASmallStrokeCreatesNothing) {
    // An L of 15 by 15 pixels with a minimum size of 20 pixels.
    std::vector<Point> offsets;
    for (int32_t i = 0; i <= 15; ++i) offsets.push_back({i, 0});
    for (int32_t i = 1; i <= 15; ++i) offsets.push_back({15, i});
    stroke(offsets, 20 * step);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(v->overrideHandler, nullptr);
    // The same stroke with a minimum of 10 pixels is kept.
    stroke(offsets, 10 * step);
    EXPECT_EQ(count(), 1);
}

TEST_F(FreehandToolTest, TheInkOfAStrokeThatCreatesNothingIsErased) {
    // A pixel on the stroke's path on the page: the page before, the ink
    // while the stroke runs, the page again once the too small stroke has
    // ended.
    const int32_t x0 = -120;
    const Point on = toDevice(px(x0 + 20, 0).x, px(x0 + 20, 0).y);
    repaint(v);
    const gpi::Colour page = viewPixel(v, on.x, on.y);
    const Point pixel = toDevice(px(x0, 0).x, px(x0, 0).y);
    Point start{};
    deviceToDocPoint(d, pixel.x, pixel.y, &start.x, &start.y);
    win::test::movePointer(onDesktop(start.x, start.y));
    ASSERT_EQ(startElementCreation(elementtype::freehandTool, d, 2, start.x, start.y, 200 * step), 1);
    for (int32_t i = 0; i <= 40; i += 2) win::test::movePointer(onDesktop(px(x0 + i, 0).x, px(x0 + i, 0).y));
    win::test::processPending();
    EXPECT_NE(viewPixel(v, on.x, on.y), page) << "the ink is drawn while the stroke runs";
    // Turning back above the line ends the stroke away from the pixel.
    for (int32_t i = 40; i >= 0; i -= 4) win::test::movePointer(onDesktop(px(x0 + i, -30).x, px(x0 + i, -30).y));
    win::test::releaseButton(onDesktop(px(x0, -30).x, px(x0, -30).y));
    win::test::processPending();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(v->overrideHandler, nullptr);
    EXPECT_EQ(viewPixel(v, on.x, on.y), page) << "the ink is erased";
}

TEST_F(FreehandToolTest, AHorizontalStrokeKeepsItsEndsOnly) {
    std::vector<Point> offsets;
    for (int32_t i = 0; i <= 100; i += 3) offsets.push_back({i, 0});
    stroke(offsets, 0);
    ASSERT_EQ(count(), 1);
    expectPoints(openAt(1), {px(0, 0), px(99, 0)});
}

TEST_F(FreehandToolTest, ALongStrokeGrowsTheBufferAndIsStoredWhole) {
    // 700 zig-zag steps of 4 by 4 pixels: every step is recorded, so the
    // buffer grows past its first 512 points.
    std::vector<Point> offsets;
    for (int32_t i = 0; i < 700; ++i) offsets.push_back({(i % 100) * 4 - 200, (i / 100) * 40 + (i % 2) * 4 - 150});
    stroke(offsets, 0);
    ASSERT_EQ(count(), 1);
    OpenPolylineElement* o = openAt(1);
    // The ends survive the thinning; the thinned points follow the stroke.
    EXPECT_NEAR(openPolylinePoints(o)[0].x, px(-200, -150).x, 2 * step);
    const Point last = openPolylinePoints(o)[o->pointCount - 1];
    EXPECT_NEAR(last.x, px(offsets.back().x, 0).x, 2 * step);
    EXPECT_NEAR(last.y, px(0, offsets.back().y).y, 2 * step);
    EXPECT_GT(o->pointCount, 20);
    EXPECT_LT(o->pointCount, 700);
    // Its bounds cover the whole stroke.
    EXPECT_NEAR(o->header.bounds.w, 396 * step, 4 * step);
    EXPECT_NEAR(o->header.bounds.h, 244 * step, 4 * step);
}
