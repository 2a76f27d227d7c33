// Painting of graph views: the update rectangles, the elements they meet,
// locked elements, the rulers and the grid, on the headless window system;
// the whole picture against a golden image.
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/dynarray.h"
#include "graph/editor/graphpaint.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementclass.h"
#include "graph/model/recordlist.h"
#include "graphics/draw.h"
#include "graphics/transform.h"
#include "graph/editor/graphhandlers.h"
#include "graphwindow_fixture.h"
#include "platform/gpi/bitmap.h"
#include "platform/gpi/ps.h"
#include "platform/win/paint.h"

namespace {

// A test element: a filled box of its bounds; counts its drawings. The
// drawing numbered `abortAtDraw` is cut short as arriving input cuts it.
int drawCount = 0;
int abortAtDraw = 0;
int drawFilledBox(GraphDocument*, Vgc* vgc, GraphElement* e, const Rect*) {
    ++drawCount;
    if (drawCount == abortAtDraw) setVgcAbort(vgc, 1);
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = {0, 0, 255, 0};
    setFillAttr(vgc, fill);
    drawRect(vgc, e->bounds);
    return 1;
}
const ElementClass kBoxClass{.draw = drawFilledBox};

class GraphPaintTest : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        graphPreferences().paperFormat = 1; // A4 portrait, centimetres
        graphPreferences().unit = 1;
        installElementClass(elementtype::rectangle, &kBoxClass);
        drawCount = 0;
        abortAtDraw = 0;
        frame = openNew();
        ASSERT_NE(frame, nullptr);
        v = view(frame);
        d = doc(frame);
    }
    void TearDown() override {
        clearElementClasses();
        GraphWindowTest::TearDown();
    }
    GraphElement* addBox(const Rect& bounds, uint8_t flags = 0, int16_t group = 0) {
        auto* e = static_cast<GraphElement*>(appendRecord(d->elements, sizeof(GraphElement)));
        e->type = elementtype::rectangle;
        e->bounds = bounds;
        e->flags = flags;
        e->groupNumber = group;
        return e;
    }
    // A document point on the view's client.
    Point devicePoint(int32_t x, int32_t y) {
        refreshViewMapping(d);
        Point p{};
        d->viewVgc->toLogical.point(&d->viewVgc->toLogical, x, y, &p.x, &p.y);
        return p;
    }
    int countDark(int32_t x0, int32_t x1, int32_t y) {
        int n = 0;
        for (int32_t x = x0; x <= x1; ++x)
            if ((viewPixel(v, x, y) & 0xFF) < 0x80) ++n;
        return n;
    }
    QplWindow* frame = nullptr;
    QplWindow* v = nullptr;
    GraphDocument* d = nullptr;
};

} // namespace

TEST_F(GraphPaintTest, APaintRectangleOutsideThePageDrawsNoElement) {
    toggleRulers(v);
    addBox({-20000, -20000, 40000, 30000});
    win::test::processPending();
    drawCount = 0;
    Rect beside = {v->view.x + v->view.w - 60, 0, 60, v->client.h}; // right of the page
    paintGraphView(v, &beside);
    EXPECT_EQ(drawCount, 0);
    EXPECT_EQ(d->pendingRects.count, 0);
    // The ruler strip in that rectangle is drawn.
    EXPECT_EQ(viewPixel(v, beside.x + 30, 3) & 0xFFFFFF, 0xECECECu & 0xFFFFFF)
        << std::hex << viewPixel(v, beside.x + 30, 3);
    // A rectangle on the element draws it once.
    const Point centre = devicePoint(0, -5000);
    Rect on = {centre.x - 20, centre.y - 20, 40, 40};
    paintGraphView(v, &on);
    EXPECT_EQ(drawCount, 1);
    EXPECT_EQ(d->pendingRects.count, 0);
}

TEST_F(GraphPaintTest, StackedRectanglesWithTheSameLeftEdgeDrawInOnePass) {
    struct Case {
        Rect last, next;
        bool merged;
    };
    const Case cases[] = {
        {{0, 0, 100, 50}, {0, 50, 100, 50}, true},    // same x, touching below
        {{0, 0, 100, 50}, {0, 90, 100, 50}, true},    // same x, a gap the doubled height bridges
        {{0, 0, 100, 50}, {0, 100, 100, 50}, false},  // same x, further
        {{0, 0, 100, 50}, {100, 0, 100, 50}, true},   // same y, side by side
        {{0, 0, 100, 50}, {150, 20, 100, 50}, false}, // neither, apart
        {{0, 0, 100, 50}, {50, 20, 100, 50}, true},   // neither, overlapping
    };
    for (const Case& c : cases) {
        resizeArray(&d->pendingRects, 0);
        EXPECT_EQ(mergePendingRect(d, c.last), 0); // empty queue
        appendArrayItem(&d->pendingRects, &c.last);
        EXPECT_EQ(mergePendingRect(d, c.next), c.merged ? 1 : 0);
        if (c.merged) {
            const Rect* l = static_cast<Rect*>(getArrayItem(&d->pendingRects, 0));
            EXPECT_EQ(l->x, std::min(c.last.x, c.next.x));
            EXPECT_EQ(l->y + l->h, std::max(c.last.y + c.last.h, c.next.y + c.next.h));
        }
    }
    resizeArray(&d->pendingRects, 0);
    // Through the queue: one element under both rectangles is drawn once.
    addBox({-30000, -30000, 60000, 60000});
    refreshViewMapping(d);
    d->paintWindow = v;
    for (const Rect& r : {Rect{-20000, -20000, 20000, 10000}, Rect{-20000, -10000, 20000, 10000}})
        if (!mergePendingRect(d, r)) appendArrayItem(&d->pendingRects, &r);
    drawCount = 0;
    drawPending(d);
    EXPECT_EQ(drawCount, 1);
    for (const Rect& r : {Rect{-20000, -20000, 10000, 10000}, Rect{0, 0, 10000, 10000}})
        if (!mergePendingRect(d, r)) appendArrayItem(&d->pendingRects, &r);
    drawCount = 0;
    drawPending(d);
    EXPECT_EQ(drawCount, 2);
}

TEST_F(GraphPaintTest, AnAbortedPassKeepsItsRectanglePending) {
    addBox({-30000, -30000, 60000, 60000});
    addBox({-30000, -30000, 60000, 60000});
    refreshViewMapping(d);
    d->paintWindow = v;
    const Rect r = {-20000, -20000, 20000, 10000};
    appendArrayItem(&d->pendingRects, &r);
    setVgcAbort(d->viewVgc, 1);
    drawCount = 0;
    drawPending(d);
    EXPECT_EQ(drawCount, 1); // stopped after the first element
    EXPECT_EQ(d->pendingRects.count, 1);
    setVgcAbort(d->viewVgc, 0);
    drawPending(d);
    EXPECT_EQ(d->pendingRects.count, 0);
}

// Paints the view's client red, as a window above it would leave it.
void scribbleOver(QplWindow* v) {
    gpi::PresSpace* ps = win::getPresSpace(v->clientHwnd);
    gpi::setColour(ps, gpi::makeColour(255, 0, 0));
    gpi::fillRect(ps, {0, 0, v->client.w, v->client.h});
    win::releasePresSpace(ps);
}

// A paint cut short (input arrived while the elements were drawn) leaves
// the part it did not draw invalid: once the queue is idle the window shows
// what a whole paint shows, whether the paint came from the queue or was
// asked for at once, and whichever element the cut fell on.
TEST_F(GraphPaintTest, APaintCutShortIsFinishedOnceTheQueueIsIdle) {
    addBox({-60000, -90000, 40000, 30000});
    addBox({-20000, -10000, 40000, 30000});
    addBox({20000, 60000, 40000, 30000});
    drawCount = 0;
    repaint(v);
    const int shown = drawCount;
    ASSERT_GE(shown, 2) << "the view shows more than one element";
    gpi::Surface* whole = viewPicture(v);
    struct Case {
        const char* what;
        int cutAt;
        bool atOnce;
    };
    const Case cases[] = {
        {"from the queue, cut at the first element", 1, false},
        {"from the queue, cut at the last element", shown, false},
        {"asked for at once, cut at the first element", 1, true},
        {"asked for at once, cut at the last element", shown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scribbleOver(v);
        drawCount = 0;
        abortAtDraw = c.cutAt;
        invalidateWindow(v, nullptr);
        if (c.atOnce) win::updateWindow(v->clientHwnd);
        win::test::processPending();
        abortAtDraw = 0;
        EXPECT_GT(drawCount, c.cutAt) << "the cut paint was done again";
        EXPECT_EQ(d->pendingRects.count, 0);
        gpi::Surface* shot = viewPicture(v);
        EXPECT_EQ(shareOff(shot, whole, 0, 0), 0.0);
        gpi::destroySurface(shot);
    }
    gpi::destroySurface(whole);
}

// An update region of very many pieces (what the windows moved over the
// view in steps leave) is painted whole: no piece stays as it was.
TEST_F(GraphPaintTest, AnUpdateOfManyPiecesIsPaintedWhole) {
    addBox({-60000, -90000, 120000, 180000});
    repaint(v);
    std::vector<Rect> pieces;
    for (int32_t i = 0; i < 40; ++i) pieces.push_back({10 + (i % 5) * 40, 5 + i * 12, 8, 6});
    std::vector<gpi::Colour> expected;
    for (const Rect& r : pieces) {
        ASSERT_LT(r.y + r.h, v->client.h);
        for (int32_t y = r.y; y < r.y + r.h; ++y)
            for (int32_t x = r.x; x < r.x + r.w; ++x) expected.push_back(viewPixel(v, x, y));
    }
    scribbleOver(v);
    for (const Rect& r : pieces) invalidateWindow(v, &r);
    win::test::processPending();
    size_t k = 0;
    for (const Rect& r : pieces) {
        SCOPED_TRACE(r.y);
        for (int32_t y = r.y; y < r.y + r.h; ++y)
            for (int32_t x = r.x; x < r.x + r.w; ++x, ++k) ASSERT_EQ(viewPixel(v, x, y), expected[k]) << x << "," << y;
    }
}

TEST_F(GraphPaintTest, LockedElementsShowAsCrossedBoxesOrNotAtAllInAGroup) {
    GraphElement* top = addBox({-60000, -60000, 40000, 40000}, elementflag::locked);
    GraphElement* member = addBox({20000, 20000, 40000, 40000}, elementflag::locked, 3);
    d->showLockedElements = 0;
    repaint(v);
    EXPECT_EQ(drawCount, 0);
    const Point tl = devicePoint(top->bounds.x, top->bounds.y);
    const Point c = devicePoint(top->bounds.x + 20000, top->bounds.y + 20000);
    const Point mc = devicePoint(member->bounds.x + 20000 + 3000, member->bounds.y + 20000);
    EXPECT_EQ(viewPixel(v, c.x, c.y), 0x000000u);       // the diagonals cross
    EXPECT_EQ(viewPixel(v, tl.x + 5, tl.y), 0x000000u); // the outline
    EXPECT_EQ(viewPixel(v, c.x + 5, c.y), 0xFFFFFFu);   // no fill
    EXPECT_EQ(viewPixel(v, mc.x, mc.y), 0xFFFFFFu);     // the member is not shown
    EXPECT_EQ(queryGraphCommand(v, 98), cmdstate::enabled | cmdstate::unchecked);
    runGraphCommand(v, 98);
    win::test::processPending();
    EXPECT_EQ(drawCount, 2);
    EXPECT_EQ(viewPixel(v, c.x + 5, c.y), 0x0000FFu);
    EXPECT_EQ(viewPixel(v, mc.x, mc.y), 0x0000FFu);
}

TEST_F(GraphPaintTest, TheRulerTickAtThePageCornerIsNotDrawn) {
    toggleRulers(v);
    repaint(v);
    const Point corner = devicePoint(d->pageX, d->pageY);
    const Point oneCm = devicePoint(d->pageX + 10000, d->pageY + 10000);
    EXPECT_EQ(corner.x, 24);
    EXPECT_EQ(corner.y, 24);
    // Top ruler: no tick at the corner (only the strip's edge), a major tick
    // one centimetre on.
    EXPECT_EQ(viewPixel(v, corner.x, 18), viewPixel(v, corner.x, 8));
    EXPECT_NE(viewPixel(v, corner.x, 18), 0x000000u);
    EXPECT_EQ(viewPixel(v, oneCm.x, 18), 0x000000u);
    EXPECT_EQ(viewPixel(v, oneCm.x - 1, 18), 0xFFFFFFu); // embossed
    // Left ruler likewise.
    EXPECT_EQ(viewPixel(v, 18, corner.y), viewPixel(v, 8, corner.y));
    EXPECT_NE(viewPixel(v, 18, corner.y), 0x000000u);
    EXPECT_EQ(viewPixel(v, 18, oneCm.y), 0x000000u);
}

TEST_F(GraphPaintTest, AThinnedGridShowsDottedLinesEveryFiveCentimetres) {
    d->gridShown = 1;
    d->gridStepX = d->gridStepY = 0.5;
    struct Case {
        double zoom;
        bool thinned;
    };
    for (const Case c : {Case{0.2, true}, Case{1.0, false}}) {
        SCOPED_TRACE(c.zoom);
        d->zoom = c.zoom;
        setZoom(v, zoomkind::keepScroll, Rect{0, 0, 20, 20}, 0);
        v->scrollX = v->scrollY = 0;
        refreshViewMapping(d);
        repaint(v);
        const Point left = devicePoint(d->pageX, d->pageY);
        const Point right = devicePoint(d->pageX + d->pageWidth - 1, d->pageY);
        const int32_t rowFive = devicePoint(0, d->pageY + 50000).y;
        const int32_t rowTwoHalf = devicePoint(0, d->pageY + 25000).y;
        const int onFive = countDark(left.x, right.x, rowFive);
        const int onTwoHalf = countDark(left.x, right.x, rowTwoHalf);
        EXPECT_GE(onFive, 40); // a dot every 0.5 cm over 21 cm
        if (c.thinned)
            EXPECT_LE(onTwoHalf, 8); // only the columns every 5 cm and the printable area
        else
            EXPECT_GE(onTwoHalf, 40);
    }
}

TEST_F(GraphPaintTest, AnA4PageWithRulersAndGridMatchesItsGoldenImage) {
    toggleRulers(v);
    d->gridShown = 1;
    repaint(v);
    gpi::Surface* shot = viewPicture(v);
    gpi::saveSurfacePng(shot, std::string(QAVO_BINARY_DIR) + "/graphview_a4_actual.png");
    gpi::Surface* golden = gpi::loadSurfacePng(std::string(QAVO_FIXTURES) + "/graph/graphview_a4.png");
    constexpr double kTolerance = 0.002;
    const double same = golden ? shareOff(shot, golden, 0, 0) : 1.0;
    const double shiftedX = golden ? shareOff(shot, golden, 1, 0) : 0.0;
    const double shiftedY = golden ? shareOff(shot, golden, 0, 1) : 0.0;
    gpi::destroySurface(shot);
    if (golden) gpi::destroySurface(golden);
    ASSERT_NE(golden, nullptr);
    EXPECT_LE(same, kTolerance);
    // The tolerance is tight enough that a picture one pixel off fails it.
    EXPECT_GT(shiftedX, kTolerance);
    EXPECT_GT(shiftedY, kTolerance);
}
