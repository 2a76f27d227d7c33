// Marker elements in a graph window: bounds, drawing by size, flags and
// device, rotation and the other geometry on the point only, snapping,
// the attribute set with its undo step and the element menu.
#include <cstring>
#include <vector>

#include "editing_fixture.h"
#include "graph/editor/snapping.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elements/markerelement.h"
#include "graphics/vgcdriver.h"
#include "resources/stringids.h"
#include "tests/graphics/recording_driver.h"

namespace {

// Creates markers straight in the document and draws them into a recording context, so a test can
// compare the drawing calls instead of pixels. A test that looks at drawing opens the context
// first; TearDown closes it.
class MarkersTest : public EditingTest {
protected:
    // Tests leave the context open, also when an assertion ends them early, so it is closed here,
    // before the base fixture goes.
    void TearDown() override {
        if (recording) closeRecording();
        EditingTest::TearDown();
    }
    // The defaults give a marker with both outline and fill; `outlined` false or `fillKind` 0
    // takes one of them away. Tests read back the width 20 and the colour set here.
    MarkerElement* addMarker(int32_t x, int32_t y, int32_t size, int32_t symbol, bool outlined = true,
                             int16_t fillKind = 1, const char* name = nullptr) {
        ElementLineAttr line{};
        line.width = 20;
        line.packed = linebits::pack(0, 0, 1, outlined ? 1 : 0);
        ElementFillAttr fill{};
        fill.kind = fillKind;
        fill.colour = {10, 20, 30, 0};
        const MarkerRecord marker{size, symbol};
        // The record holds addresses of the locals above, which have to live until createElement
        // returns.
        const MarkerParams p{x, y, 0, &marker, &line, &fill, name};
        return reinterpret_cast<MarkerElement*>(createElement(elementtype::marker, d, &p));
    }
    // Stores the context in the member as well as returning it, so the test can check it and
    // TearDown can close it.
    Vgc* openRecording(bool screen) { return recording = openRecordingVgc(screen); }
    void closeRecording() {
        closeRecordingVgc(recording);
        // Null marks the context as closed and keeps TearDown from closing it a second time.
        recording = nullptr;
    }
    // The drawing calls (polylines, polygons, arcs) the element makes.
    std::vector<DriverCall> drawn(GraphElement* e) {
        // Clearing first leaves just this element's calls in the recorder. The result is a copy,
        // so it stays valid when a later call clears the recorder again.
        recorder.clear();
        drawElement(d, recording, e, nullptr);
        std::vector<DriverCall> out;
        for (const DriverCall& c : recorder.calls)
            if (c.op == "polyline" || c.op == "polygon" || c.op == "arc" || c.op == "fillPath") out.push_back(c);
        return out;
    }
    // Compares operations and coordinates in order, but not pens or colours: two markers that
    // differ in style alone count as equal. The size checks come before the loops so that the
    // indexing of `b` stays in range.
    static bool samePoints(const std::vector<DriverCall>& a, const std::vector<DriverCall>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].op != b[i].op || a[i].points.size() != b[i].points.size()) return false;
            for (size_t j = 0; j < a[i].points.size(); ++j)
                if (a[i].points[j].x != b[i].points[j].x || a[i].points[j].y != b[i].points[j].y) return false;
        }
        return true;
    }
    Vgc* recording = nullptr;
};

TEST_F(MarkersTest, TheBoundsAreASquareOfTheSizeCentredOnThePoint) {
    MarkerElement* m = addMarker(1000, 2000, 301, 0x70005);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->header.type, elementtype::marker);
    EXPECT_EQ(m->markerSymbol, 5) << "only the low 16 bits of the symbol";
    const Rect b = m->header.bounds;
    // Half of the odd size 301 rounds down to 150, so the corner lies at 1000 - 150 = 850 and 2000
    // - 150 = 1850, while width and height keep the full 301.
    EXPECT_EQ(b.x, 850);
    EXPECT_EQ(b.y, 1850);
    EXPECT_EQ(b.w, 301);
    EXPECT_EQ(b.h, 301);
    MarkerRecord marker{};
    ASSERT_EQ(getElementProperty(&m->header, propertycode::marker, &marker), 1);
    EXPECT_EQ(marker.size, 301);
    EXPECT_EQ(marker.symbol, 5);
    // Property 4 sets size and symbol and the bounds follow.
    const MarkerRecord bigger{1000, 7};
    GraphElement* e = setElementProperty(d, &m->header, propertycode::marker, &bigger);
    ASSERT_NE(e, nullptr);
    // The point stays at 1000 and half the new size is 500, so the left edge moves to 500.
    EXPECT_EQ(e->bounds.x, 500);
    EXPECT_EQ(e->bounds.w, 1000);
    EXPECT_EQ(reinterpret_cast<MarkerElement*>(e)->markerSymbol, 7);
}

TEST_F(MarkersTest, DrawingFollowsSizeFlagsLineModeAndDevice) {
    ASSERT_NE(openRecording(false), nullptr);
    MarkerElement* m = addMarker(5000, 5000, 2000, 5);
    // A filled square with its outline on a printer.
    auto calls = drawn(&m->header);
    // The fill comes before the outline, so the outline lies on top.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "polygon");
    EXPECT_EQ(calls[1].op, "polyline");
    // Without an outline the fill alone; without a fill the outline alone.
    m->line.packed = linebits::pack(0, 0, 1, 0);
    calls = drawn(&m->header);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, "polygon");
    m->line.packed = linebits::pack(0, 0, 1, 1);
    m->fill.kind = 0;
    calls = drawn(&m->header);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, "polyline");
    // The fill is switched on again so that the cases below start with outline and fill. Where
    // they expect a single polyline, the fill was left out by the flags or the view, not by the
    // marker's attributes.
    m->fill.kind = 1;

    // Outline view brings back a hidden marker, but not one of size 0 or one marked neverDrawn.
    // The notPrinted flag suppresses the marker on a printer; on the screen its outline remains.
    struct Case {
        const char* what;
        int32_t size;
        uint8_t flags;
        bool screen;
        bool outlineView;
        size_t calls;
    } cases[] = {
        {"size 0", 0, 0, false, false, 0},
        {"size 0 on the screen", 0, 0, true, false, 0},
        {"size 0 in outline view", 0, 0, true, true, 0},
        {"never drawn", 2000, elementflag::neverDrawn, true, true, 0},
        {"hidden", 2000, elementflag::hidden, true, false, 0},
        {"hidden in outline view", 2000, elementflag::hidden, true, true, 1},
        {"not printed, on a printer", 2000, elementflag::notPrinted, false, false, 0},
        {"not printed, on the screen", 2000, elementflag::notPrinted, true, false, 1},
        {"outline view", 2000, 0, true, true, 1},
    };
    for (const Case& k : cases) {
        // Each case sets all four values, so nothing carries over from the case before. One
        // recording context serves as screen and printer by changing its kind.
        m->markerSize = k.size;
        m->header.flags = k.flags;
        recording->kind = k.screen ? kDeviceScreen : kDevicePrinter;
        recording->outlineView = k.outlineView ? 1 : 0;
        calls = drawn(&m->header);
        EXPECT_EQ(calls.size(), k.calls) << k.what;
        for (const DriverCall& c : calls) EXPECT_EQ(c.op, "polyline") << k.what << ": an outline only";
    }
    // A not-printed marker on the screen shows in the not-printed pen.
    m->markerSize = 2000;
    m->header.flags = elementflag::notPrinted;
    recording->kind = kDeviceScreen;
    recording->outlineView = 0;
    calls = drawn(&m->header);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].line.style, kNotPrintedPen.style);
}

TEST_F(MarkersTest, RotationMovesThePointAndKeepsTheSymbolUpright) {
    ASSERT_NE(openRecording(false), nullptr);
    // A triangle points up whatever the turn.
    MarkerElement* m = addMarker(3000, 1000, 1400, 7);
    Rotation rotation{};
    initRotation(1000, 1000, 900, &rotation);
    ASSERT_EQ(rotateElement(d, &m->header, &rotation), 1);
    ASSERT_EQ(at(1)->type, elementtype::marker) << "no conversion into a polyline";
    int32_t x = 3000, y = 1000;
    // The expected place comes from rotatePoint with the same rotation, so the test holds the
    // element to that function's rounding.
    rotatePoint(&x, &y, rotation);
    EXPECT_EQ(m->x, x);
    EXPECT_EQ(m->y, y);
    // Without this check a rotation that does nothing would also pass.
    EXPECT_NE(x, 3000);
    // Half of the size 1400 is 700, measured from the turned point.
    EXPECT_EQ(m->header.bounds.x, x - 700);
    EXPECT_EQ(m->header.bounds.y, y - 700);
    const auto turned = drawn(&m->header);
    // A fresh marker at the turned place is the reference. Equal points show that only the
    // position changed, since a turned triangle would have other corners.
    MarkerElement* upright = addMarker(x, y, 1400, 7);
    EXPECT_TRUE(samePoints(turned, drawn(&upright->header)));
    // An odd angle too.
    initRotation(0, 0, 450, &rotation);
    rotateElement(d, &m->header, &rotation);
    EXPECT_EQ(at(1)->type, elementtype::marker);
    EXPECT_EQ(m->markerSize, 1400);
}

TEST_F(MarkersTest, MirrorSkewAndTransformWorkOnThePoint) {
    MarkerElement* m = addMarker(100, 200, 400, 4);
    // With 1 as the last argument x is mirrored: 2 * 1000 - 100 = 1900. With 0, below, y is
    // mirrored: 2 * 1000 - 200 = 1800.
    mirrorElement(d, &m->header, 1000, 0, 1);
    EXPECT_EQ(m->x, 1900);
    EXPECT_EQ(m->y, 200);
    mirrorElement(d, &m->header, 0, 1000, 0);
    EXPECT_EQ(m->x, 1900);
    EXPECT_EQ(m->y, 1800);
    // Scaling scales the point about the origin, the size by |scaleX| and a
    // drawn line's width when asked.
    ElementTransform t{};
    // The shift comes before the scaling. The point (1900, 1800) moves to (2000, 1000); about the
    // origin (1000, 0) this gives x = 1000 + 1000 * -1.5 = -500 and y = 1000 * 2 = 2000. Scaling
    // first would end elsewhere.
    t.flags = transformflag::scale | transformflag::shift;
    t.dx = 100;
    t.dy = -800;
    t.originX = 1000;
    t.originY = 0;
    t.scaleX = -1.5;
    t.scaleY = 2.0;
    t.scaleLineWidth = 1;
    transformElement(d, &m->header, &t);
    EXPECT_EQ(m->x, 1000 - 1500);
    EXPECT_EQ(m->y, 2000);
    // The size is 400 * 1.5 = 600: the sign of scaleX is dropped and scaleY has no part in it. The
    // line width follows the same factor, 20 * 1.5 = 30.
    EXPECT_EQ(m->markerSize, 600);
    EXPECT_EQ(m->line.width, 30);
    // The new point at -500 less half of the new size, 300.
    EXPECT_EQ(m->header.bounds.x, -800);
    EXPECT_EQ(m->header.bounds.w, 600);
    // Skewing moves the point only.
    DistortParams skew{};
    skew.anchorX = 0;
    skew.anchorY = 0;
    skew.spanX = 1000;
    skew.spanY = 1000;
    skew.shiftX = 500;
    Point expected{m->x, m->y};
    // skewPoints works on a copy, so `skew` reaches skewElement just as it was filled in.
    DistortParams copy = skew;
    skewPoints(&copy, &expected, 1);
    ASSERT_NE(expected.x, m->x) << "the skew moves the point";
    ASSERT_EQ(skewElement(d, &m->header, &skew), 1);
    EXPECT_EQ(at(1)->type, elementtype::marker);
    EXPECT_EQ(m->x, expected.x);
    EXPECT_EQ(m->y, expected.y);
    EXPECT_EQ(m->markerSize, 600);
}

TEST_F(MarkersTest, DragOutlinesShowTheSymbolAtItsNewPlaceButNotForSizeZero) {
    const Point c = centre();
    MarkerElement* m = addMarker(c.x, c.y, 3000, 5);
    recorder.clear();
    const int32_t offset[2] = {500, 700};
    // Kept so that the document gets its own context back at the end, before TearDown closes the
    // recording one.
    Vgc* view = d->viewVgc;
    // Outline drawn into a recording context standing in for the view.
    ASSERT_NE(openRecording(true), nullptr);
    // drawElementDragOutline takes no context and draws into the document's view, so the view is
    // redirected to see its calls.
    d->viewVgc = recording;
    EXPECT_EQ(drawElementDragOutline(d, &m->header, 1, offset), 1);
    const auto moved = recorder.callsOf("polyline");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(m->x, c.x) << "the element itself stays";
    recorder.clear();
    // Placed at the dragged offset and created without a fill, so it draws the outline alone, as a
    // drag does.
    MarkerElement* there = addMarker(c.x + 500, c.y + 700, 3000, 5, true, 0);
    drawElement(d, recording, &there->header, nullptr);
    const auto reference = recorder.callsOf("polyline");
    ASSERT_EQ(reference.size(), 1u);
    EXPECT_TRUE(samePoints(moved, reference));
    // Size 0: answered, but nothing drawn (no rectangle stands in).
    m->markerSize = 0;
    recorder.clear();
    EXPECT_EQ(drawElementDragOutline(d, &m->header, 1, offset), 1);
    EXPECT_TRUE(recorder.callsOf("polyline").empty());
    d->viewVgc = view;
}

TEST_F(MarkersTest, SnappingLandsOnThePoint) {
    const Point c = centre();
    MarkerElement* m = addMarker(c.x, c.y, 4000, 5);
    for (int16_t mode : {1, 2, 4, 8}) {
        // Passed by address along with the point, so both are set up afresh for each mode.
        int16_t found = mode;
        // The marker reaches 2000 to each side, so this point lies inside its box but well away
        // from the centre.
        Point p{c.x + 1500, c.y - 1200};
        EXPECT_EQ(findSnapElement(d, &p, &found, 1), &m->header) << mode;
        EXPECT_EQ(p.x, c.x) << mode;
        EXPECT_EQ(p.y, c.y) << mode;
    }
}

TEST_F(MarkersTest, TheAttributeSetAppliesTheMaskedPartsWithOneUndoStep) {
    MarkerElement* m = addMarker(0, 0, 500, 6, true, 1, "Punkt \xe4");
    MarkerStyle style{};
    ASSERT_EQ(getElementProperty(&m->header, propertycode::attributeSet, &style), 1);
    EXPECT_EQ(style.shape.mask, markermask::all);
    EXPECT_EQ(style.shape.line.width, 20);
    EXPECT_EQ(style.shape.fill.colour.green, 20);
    EXPECT_EQ(style.marker.size, 500);
    EXPECT_EQ(style.marker.symbol, 6);
    style.shape.mask = 0;
    EXPECT_EQ(setElementProperty(d, &m->header, propertycode::attributeSet, &style), nullptr);
    // An empty mask must not leave an undo step behind. It also shows that creating the marker
    // through addMarker left none.
    EXPECT_EQ(canUndoRedo(frame, 1), 0);
    // The marker part alone: line and fill stay.
    style.shape.mask = markermask::marker;
    // The line bit is not in the mask, so this width must not reach the element, which keeps 20.
    style.shape.line.width = 999;
    style.marker = {800, 9};
    GraphElement* e = setElementProperty(d, &m->header, propertycode::attributeSet, &style);
    ASSERT_NE(e, nullptr);
    // The setter returns the element's current address, and the checks go on with that one.
    m = reinterpret_cast<MarkerElement*>(e);
    EXPECT_EQ(m->markerSize, 800);
    EXPECT_EQ(m->markerSymbol, 9);
    EXPECT_EQ(m->line.width, 20);
    EXPECT_EQ(e->bounds.w, 800);
    ASSERT_EQ(canUndoRedo(frame, 1), 1);
    undoStep(frame);
    // After the undo the element is looked up by position again. Size, symbol, bounds and name
    // must all be back.
    m = reinterpret_cast<MarkerElement*>(at(1));
    EXPECT_EQ(m->markerSize, 500);
    EXPECT_EQ(m->markerSymbol, 6);
    EXPECT_EQ(m->header.bounds.w, 500);
    EXPECT_STREQ(markerName(m), "Punkt \xe4");
    // Renaming moves the record; the name reads back.
    e = setElementProperty(d, at(1), propertycode::name, "Ein viel l\xe4ngerer Name");
    ASSERT_NE(e, nullptr);
    char name[64] = {};
    EXPECT_EQ(getElementProperty(e, propertycode::name, name), 1);
    EXPECT_STREQ(name, "Ein viel l\xe4ngerer Name");
    EXPECT_EQ(reinterpret_cast<MarkerElement*>(e)->markerSize, 500);
}

TEST_F(MarkersTest, TheMenuOffersTheMarkerDialogOnce) {
    MarkerElement* a = addMarker(0, 0, 500, 6);
    MarkerElement* b = addMarker(900, 0, 500, 6);
    ContextMenuSpec spec{};
    // Three entries already fill the first section, so the final count of 4 means that the calls
    // below added exactly one.
    for (int i = 0; i < 3; ++i) appendMenuEntry(&spec, 1, 0, 0);
    addElementMenuEntries(d, &a->header, &spec, 0);
    // A second marker, and then the first one with the last argument 1, must not repeat the entry.
    addElementMenuEntries(d, &b->header, &spec, 0);
    addElementMenuEntries(d, &a->header, &spec, 1);
    int entries = 0;
    for (int16_t i = 0; i < spec.sectionCounts[0]; ++i)
        if (spec.sections[0][i].id == static_cast<int32_t>(ids::grapheditor::menuMarker)) ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(spec.sectionCounts[0], 4);
    EXPECT_EQ(spec.sectionCounts[2], 0) << "no properties entry";
}

} // namespace
