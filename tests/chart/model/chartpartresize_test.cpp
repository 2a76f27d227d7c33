// Resizing chart parts in a shown graph window: the chart's stored
// positions and sizes follow the transform, placed parts are repainted where
// they are and the others are marked for a recalculation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "chart/model/axisscaling.h"
#include "chart/model/chart.h"
#include "chart/model/chartframes.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartpartscale.h"
#include "chartfixture.h"
#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "framework/base/ownedstring.h"
#include "graph/editor/viewgeometry.h"
#include "tests/graph/editor/editing_fixture.h"

namespace {

// The number of place entries the fixture asks newComputedChart for. It has to cover the entries
// the tests index, up to offset pair 5, and the legend test walks the places by this count.
constexpr int16_t kPlaces = 40;
constexpr ColourRecord kBlack = {0, 0, 0, 255};
constexpr ColourRecord kWhite = {255, 255, 255, 0};

// Gives scaleChartPart a computed chart and the two operations it calls back: one invalidates an
// area of the view, the other finds a part's element. The elements are plain groups drawn in a
// shown window, so a test can read pixels to tell whether an area was repainted as well as compare
// the stored values of the chart.
class ChartPartResizeTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        // The part elements' own class comes with their module; a group
        // stands for it, as the lookup below stands for theirs.
        partRow = kGroupClass;
        ASSERT_EQ(installElementClass(elementtype::chartPart, &partRow), 1);
        // Set before the operations are installed, because lookup reaches the fixture through this
        // pointer and finds no element while it is null.
        current = this;
        setChartComputeOps(&kGraphOps);
        chart = newComputedChart(kPlaces);
        // With the origin at zero a stored position maps straight to the page: the title test
        // counts on 2.0 being 20000 drawing units, that is 10000 to one stored unit.
        chart->originX = 0;
        chart->originY = 0;
    }
    void TearDown() override {
        // The operations go first, so that nothing calls back into the fixture while its pointer
        // is cleared and the chart is destroyed.
        setChartComputeOps(nullptr);
        current = nullptr;
        destroyChart(chart);
        EditingTest::TearDown();
        // The other tests of the program keep the library open and record
        // their messages.
        openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        installMessageRecorder();
    }

    // A part element of the chart around two filled black rectangles side
    // by side in the box; selected, as the resize finds it.
    GraphElement* addPart(int16_t id, Rect box) {
        // The corners given to addRect are inclusive, hence the - 1. A box at x = 0 with w = 20000
        // gives half = 10000, a left member from 0 to 9999 and a right one from 10000 to 19999,
        // without gap or overlap.
        const int32_t half = box.x + box.w / 2;
        RectElement* a = addRect(box.x, box.y, half - 1, box.y + box.h - 1, true);
        RectElement* b = addRect(half, box.y, box.x + box.w - 1, box.y + box.h - 1, true);
        a->fill.colour = b->fill.colour = kBlack;
        GroupElement* group = groupTwo(&a->header, &b->header);
        // Changing the type turns the finished group into a part element. Grouping comes first,
        // since groupTwo builds an ordinary group.
        group->header.type = elementtype::chartPart;
        // The new group is the last element, so its position equals the count. Its two members
        // were added just before it and sit at the two positions below, which is what member()
        // relies on.
        parts[id] = count();
        // Paints the black members now. Without this the later checks could not tell an area that
        // was left alone from one that was not yet painted for the first time.
        invalidateWindow(v, nullptr);
        win::test::processPending();
        return at(parts[id]);
    }
    // The middle of the page's visible part, with room around it.
    Point middle() {
        Rect shown{};
        intersectRect(&shown, visibleDoc(), Rect{d->pageX, d->pageY, d->pageWidth, d->pageHeight});
        // The largest box in these tests is 40000 by 20000 around the middle, so these limits
        // leave at least 20000 units free on every side and the probed pixels stay inside the
        // view.
        EXPECT_GT(shown.w, 80000);
        EXPECT_GT(shown.h, 60000);
        return {shown.x + shown.w / 2, shown.y + shown.h / 2};
    }
    // The members of the part, first and second.
    RectElement* member(int16_t id, int k) { return rectAt(parts[id] - 2 + k); }
    // Paints the members white behind the view's back: the view shows it
    // only where it is repainted.
    void whitenQuietly(int16_t id) {
        for (int k = 0; k < 2; ++k) member(id, k)->fill.colour = kWhite;
    }
    // Takes document units and reads what the view last painted. Pending paint messages must be
    // processed first, or the colour is still the one from before the change.
    gpi::Colour pixelAt(int32_t x, int32_t y) {
        const Point p = toDevice(x, y);
        return viewPixel(v, p.x, p.y);
    }
    // The entry starts with needsRecalculation at 0, so a 1 in the returned entry was set by this
    // call.
    RescaleEntry scale(int16_t id, const PartTransform& t) {
        RescaleEntry entry{chart, id, 0};
        scaleChartPart(d, &entry, &t);
        return entry;
    }
    // Builds a transform that scales about the anchor and does nothing else: a coordinate x
    // becomes anchor.x + (x - anchor.x) * sx. The shift stays zero and its flag unset; a test that
    // also wants a move adds both itself.
    static PartTransform scaling(double sx, double sy, Point anchor, int16_t scaleTexts = 0) {
        PartTransform t{};
        t.flags = transformflag::scale;
        t.scaleSizes = scaleTexts;
        t.originX = anchor.x;
        t.originY = anchor.y;
        t.scaleX = sx;
        t.scaleY = sy;
        return t;
    }

    static GraphElement* lookup(GraphDocument* document, const Chart* c, int16_t id) {
        if (!current || document != current->d || c != current->chart) return nullptr;
        // Uses find and not the index operator, which would insert an unknown id with position 0.
        // An unknown id has to give null, as the test of a part without an element needs.
        const auto found = current->parts.find(id);
        return found == current->parts.end() ? nullptr : current->at(found->second);
    }
    // This just marks the area as invalid; the pixels change when the test processes the pending
    // messages.
    static void repaint(GraphDocument* document, const Rect& area) { invalidateDocRect(document, area); }
    static constexpr ChartComputeOps kGraphOps = {.invalidateArea = repaint, .findChartPartElement = lookup};
    // Static because the operations are plain functions that get no fixture passed in. It is valid
    // from SetUp to TearDown.
    static inline ChartPartResizeTest* current = nullptr;

    ElementClass partRow{};
    Chart* chart = nullptr;
    std::map<int16_t, int32_t> parts; // part id -> list position
};

// Every text size and line width of the chart, in a fixed order.
std::vector<int64_t> textSizesAndWidths(const Chart* c) {
    // The fixed order makes two results comparable with ==, before and after a resize. The 64-bit
    // elements take the 16-bit and 32-bit members alike without narrowing.
    std::vector<int64_t> out;
    // Shared by the legend, titles, axes, marks and curves, so a text style contributes the same
    // four values wherever it occurs.
    auto style = [&](const ChartTextStyle& s) {
        out.insert(out.end(), {s.charStyle.size, s.charStyle.lineSpacing, s.frame.width, s.storedValue});
    };
    style(c->legendStyle);
    for (const ChartTitle& title : c->titles) style(title.style);
    out.insert(out.end(), {c->plotFrame.width, c->secondFrame.width});
    for (const ChartValueBox& box : c->valueBoxes) out.insert(out.end(), {box.frame.width, box.value2});
    for (const ChartAxis& a : c->axes) {
        style(a.titleStyle);
        style(a.labels.style);
        style(a.labels2.style);
        out.insert(out.end(), {a.axisLine.width, a.tickLine.width, a.minorTickLine.width, a.tickSets[0].line.width,
                               a.tickSets[1].line.width, a.backgroundFrame.width, a.tickSize, a.tickLength,
                               a.minorTickLength, a.labelDistance, a.labelDistance2});
        for (const AxisMark& m : a.marks) {
            style(m.style);
            out.insert(out.end(), {m.line.width, m.size1, m.size2});
        }
    }
    // Used for the template curve as well as the slots, so a change to the template shows up in
    // the comparison too.
    auto curve = [&](const ChartCurve& k) {
        style(k.valueLabels.style);
        out.insert(out.end(),
                   {k.line1.width, k.line2.width, k.line3.width, k.line4.width, k.styleValue, k.labelOffset});
    };
    curve(c->templateCurve);
    for (const ChartCurve& k : c->slots) curve(k);
    return out;
}

std::vector<unsigned char> bytesOf(const Chart* c) {
    // A snapshot of the structure followed by the two arrays it points to, which a plain copy of
    // the structure would miss. The pointers are compared as values, so two snapshots are
    // meaningful for the same chart alone, and a replaced array counts as a difference. Text
    // behind other pointers is not followed.
    std::vector<unsigned char> out(sizeof(Chart));
    std::memcpy(out.data(), c, sizeof(Chart));
    // A chart whose places are null is a valid input here: the array is skipped and the null
    // pointer itself is still part of the snapshot.
    if (c->places)
        out.insert(out.end(), reinterpret_cast<const unsigned char*>(c->places),
                   reinterpret_cast<const unsigned char*>(c->places + c->placeCount));
    if (c->placeOffsets)
        out.insert(out.end(), reinterpret_cast<const unsigned char*>(c->placeOffsets),
                   reinterpret_cast<const unsigned char*>(c->placeOffsets + c->placeCount));
    return out;
}

// Part 10025 belongs to place entry 3. The result has three sides: the stored place moves, its
// flag word becomes 1, and the part is repainted at once with no recalculation asked for. Entry 4
// is checked to show that the neighbour is not touched.
TEST_F(ChartPartResizeTest, ALabelPlaceScaledAloneIsRepaintedWithoutARecalculation) {
    const Point c = middle();
    GraphElement* part = addPart(10025, {c.x - 10000, c.y - 5000, 20000, 10000});
    ASSERT_EQ(pixelAt(c.x - 5000, c.y), 0x000000u);
    const Point before = toDrawingPoint(chart, chart->places[3].x, chart->places[3].y);
    // From here the view still shows black while the elements are white, so a white pixel proves a
    // repaint. The check before the resize rules out that processing messages alone causes one.
    whitenQuietly(10025);
    win::test::processPending();
    ASSERT_EQ(pixelAt(c.x - 5000, c.y), 0x000000u) << "nothing repaints the part by itself";

    // With the anchor at the drawing origin the expected point is simply the old one times the
    // factors: x doubles and y halves.
    const RescaleEntry entry = scale(10025, scaling(2.0, 0.5, {0, 0}));
    EXPECT_EQ(entry.needsRecalculation, 0);
    EXPECT_TRUE(part->flags & elementflag::selected) << "the part stays selected";
    win::test::processPending();
    EXPECT_EQ(pixelAt(c.x - 5000, c.y), 0xFFFFFFu) << "the part's bounds were repainted";
    // The second probe lies in the right member, so the repaint must reach across both halves of
    // the part.
    EXPECT_EQ(pixelAt(c.x + 5000, c.y), 0xFFFFFFu);
    // The place scaled about the anchor through its drawing point.
    const Point after = toDrawingPoint(chart, chart->places[3].x, chart->places[3].y);
    EXPECT_EQ(after, (Point{2 * before.x, before.y / 2}));
    EXPECT_EQ(chart->places[3].flags, 1);
    EXPECT_EQ(chart->places[4].flags, 0);
}

// The counterpart of the label place: a part that needs a recalculation is marked with 1, loses
// its selection and is not invalidated. The members are white by then, so the pixel staying black
// shows that no repaint took place.
TEST_F(ChartPartResizeTest, AComputedPartIsDeselectedAndMarkedInsteadOfRepainted) {
    const Point c = middle();
    GraphElement* part = addPart(20000, {c.x - 10000, c.y - 5000, 20000, 10000});
    whitenQuietly(20000);
    const RescaleEntry entry = scale(20000, scaling(1.5, 1.5, c));
    EXPECT_EQ(entry.needsRecalculation, 1);
    EXPECT_FALSE(part->flags & elementflag::selected);
    // The selection has to go from the members as well as from the part, since they carry a flag
    // of their own.
    EXPECT_FALSE(member(20000, 0)->header.flags & elementflag::memberSelected);
    win::test::processPending();
    EXPECT_EQ(pixelAt(c.x - 5000, c.y), 0x000000u) << "the recalculation repaints, not the resize";
}

// Part 20001 belongs to title 0 and fixed place 0. Here the elements themselves are scaled along
// with the stored values, so both the area they leave and the one they now cover must be
// repainted.
TEST_F(ChartPartResizeTest, ATitleScaledAloneTakesItsMembersAlongAndRepaintsOldAndNewBounds) {
    const Point c = middle();
    const Rect box{c.x - 20000, c.y - 10000, 40000, 20000};
    addPart(20001, box);
    ASSERT_EQ(setString(&chart->titles[0].text, "Title"), 1);
    chart->titles[0].style.charStyle.size = 12000;
    chart->fixedPlaces[0] = FixedPlace{{2.0, 3.0, 4.0, 1.0}, 0};
    ASSERT_EQ(pixelAt(c.x + 15000, c.y + 5000), 0x000000u);

    // Anchoring at the box's top left corner keeps that corner fixed. The part shrinks from 40000
    // by 20000 to 20000 by 10000 and ends at the middle of the page.
    const Point anchor{box.x, box.y};
    const RescaleEntry entry = scale(20001, scaling(0.5, 0.5, anchor, 1));
    EXPECT_EQ(entry.needsRecalculation, 0);
    const RectElement* first = member(20001, 0);
    EXPECT_EQ(first->xMin, box.x);
    // The first member's right edge was box.x + 19999; half of 19999 is 9999.5, which rounds to
    // 10000. The lower edge works out the same way.
    EXPECT_EQ(first->xMax, box.x + 10000);
    EXPECT_EQ(first->yMax, box.y + 10000);
    // The frame's corner through its page point, its size by the factors.
    const FixedPlace& place = chart->fixedPlaces[0];
    // The stored 2.0 is page point 20000. It is scaled about the anchor, rounded to a whole unit
    // and converted back: with an anchor at 60000 it would be 60000 - 20000 = 40000, stored as
    // 4.0. The width and height below are multiplied directly, without this detour.
    EXPECT_DOUBLE_EQ(place.values[0], (anchor.x + std::round((20000 - anchor.x) * 0.5)) / 10000.0);
    EXPECT_DOUBLE_EQ(place.values[1], (anchor.y + std::round((30000 - anchor.y) * 0.5)) / 10000.0);
    EXPECT_DOUBLE_EQ(place.values[2], 2.0);
    EXPECT_DOUBLE_EQ(place.values[3], 0.5);
    EXPECT_EQ(place.flags, 1);
    // The text through the view's text engine, its style with it.
    EXPECT_EQ(chart->titles[0].style.charStyle.size, 6000);
    // Looks for the title within the text and does not ask for equality, because the text engine
    // may write it back with more around it.
    EXPECT_NE(std::strstr(chart->titles[0].text, "Title"), nullptr) << chart->titles[0].text;
    win::test::processPending();
    // This point was in the right member and lies outside the halved part, so it must show the
    // empty page again.
    EXPECT_EQ(pixelAt(c.x + 15000, c.y + 5000), 0xFFFFFFu) << "the old area was repainted";
    EXPECT_EQ(pixelAt(box.x + 2000, box.y + 2000), 0x000000u) << "the new area shows the members";
}

// Part 20000 stands for the whole chart. With scaleSizes at 0 the lengths, offsets and render
// ratio follow the factors, while the text sizes and line widths collected before the call must
// come out identical.
TEST_F(ChartPartResizeTest, WithoutScaleTextsTheWholeChartChangesLengthsOffsetsAndRatioButNoTextOrWidth) {
    const Point c = middle();
    addPart(20000, {c.x - 10000, c.y - 5000, 20000, 10000});
    chart->kindFlags = 0;
    const std::vector<int64_t> sizes = textSizesAndWidths(chart);
    const double ratio = chart->renderRatio;
    // Taken before the call and used as the anchor, so the reference point stays where it is and
    // the offsets are multiplied by the factors with no extra shift.
    const Point reference = chartReferencePoint(chart);
    const ChartAxis axis1 = chart->axes[0];
    const ChartAxis axis4 = chart->axes[3];
    const int32_t placeOffset[2] = {chart->placeOffsets[5][0], chart->placeOffsets[5][1]};

    // About the reference point every offset pair scales by the factors.
    const RescaleEntry entry = scale(20000, scaling(2.0, 1.5, reference));
    EXPECT_EQ(entry.needsRecalculation, 1);
    EXPECT_EQ(textSizesAndWidths(chart), sizes);
    // The ratio follows the horizontal factor, 2.0, and not 1.5 or a mean of both.
    EXPECT_DOUBLE_EQ(chart->renderRatio, ratio * 2.0);
    EXPECT_DOUBLE_EQ(chart->axes[0].length, axis1.length * 2.0);
    EXPECT_DOUBLE_EQ(chart->axes[3].length, axis4.length * 1.5);
    EXPECT_EQ(chart->axes[0].offsets[4][0], 2 * axis1.offsets[4][0]);
    // Offsets are whole numbers, so a factor of 1.5 needs the same rounding as the code under
    // test; a factor of 2 is exact.
    EXPECT_EQ(chart->axes[0].offsets[4][1], roundToInt(1.5 * axis1.offsets[4][1]));
    EXPECT_EQ(chart->placeOffsets[5][0], 2 * placeOffset[0]);
    EXPECT_EQ(chart->placeOffsets[5][1], roundToInt(1.5 * placeOffset[1]));
    // The bit marks axes already handled during a pass. Left set, it could affect the next resize,
    // so it must be clear on every axis afterwards.
    for (const ChartAxis& a : chart->axes) EXPECT_FALSE(a.flags2 & kAxisScaledInPass);
}

// The unequal factors show which one a value takes: the line of axis 1 runs horizontally and its
// width is expected to grow by 2.0, while the other sizes checked here grow by 1.5.
TEST_F(ChartPartResizeTest, WithScaleTextsSizesAndWidthsFollowTheFactors) {
    const Point c = middle();
    addPart(20000, {c.x - 10000, c.y - 5000, 20000, 10000});
    chart->kindFlags = 0;
    const ChartAxis axis1 = chart->axes[0];
    const ChartCurve curve = chart->slots[7];
    const int16_t plotFrame = chart->plotFrame.width;
    scale(20000, scaling(2.0, 1.5, c, 1));
    EXPECT_EQ(chart->axes[0].axisLine.width, roundToInt(axis1.axisLine.width * 2.0));
    // The text size is cut to a whole number, whereas the widths around it are rounded; the two
    // expectations are not interchangeable.
    EXPECT_EQ(chart->axes[0].labels.style.charStyle.size, int32_t(axis1.labels.style.charStyle.size * 1.5));
    // Across a bottom axis the distances follow sy.
    EXPECT_EQ(chart->axes[0].tickLength, roundToInt(axis1.tickLength * 1.5));
    EXPECT_EQ(chart->slots[7].line1.width, roundToInt(curve.line1.width * 1.5));
    EXPECT_EQ(chart->slots[7].styleValue, roundToInt(curve.styleValue * 1.5));
    EXPECT_EQ(chart->plotFrame.width, roundToInt(plotFrame * 1.5));
}

// The layout flags record the direction of a resize that left the texts alone: 0x600 for a changed
// width, 0x500 for a changed height, and nothing when the texts were scaled too.
TEST_F(ChartPartResizeTest, ATextTableKeepsItsTextSizesAndNotesTheDirectionsItWasResizedIn) {
    const Point c = middle();
    addPart(20000, {c.x - 10000, c.y - 5000, 20000, 10000});
    struct Case {
        double sx, sy;
        int16_t scaleTexts;
        int32_t flags;
    };
    for (const Case k : {Case{2.0, 1.0, 0, 0x600}, Case{1.0, 0.5, 0, 0x500}, Case{2.0, 0.5, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << k.sx << " " << k.sy << " " << k.scaleTexts);
        chart->kindFlags = 0x200;
        TableChartLayout& table = chart->tableLayout;
        // Two bits set beforehand show that the notes are added to the flags and do not replace
        // them. The reset in each round keeps one case's notes out of the next.
        table.flags = 0x30;
        const TableChartLayout before = table;
        scale(20000, scaling(k.sx, k.sy, c, k.scaleTexts));
        EXPECT_EQ(table.flags, 0x30 | k.flags);
        // The two arrays hold their values in opposite order: the first of values follows sy and
        // the first of values2 follows sx.
        EXPECT_DOUBLE_EQ(table.values[0], before.values[0] * k.sy);
        EXPECT_DOUBLE_EQ(table.values[1], before.values[1] * k.sx);
        EXPECT_DOUBLE_EQ(table.values2[0], before.values2[0] * k.sx);
        EXPECT_DOUBLE_EQ(table.values2[1], before.values2[1] * k.sy);
    }
}

// With factors 2 and 3, axis 1 grows by 2 and axis 4 by 3 in the normal position; on a turned
// chart they swap.
TEST_F(ChartPartResizeTest, ATurnedChartTakesSxForYLengthsAndSyForXLengths) {
    const Point c = middle();
    addPart(20000, {c.x - 10000, c.y - 5000, 20000, 10000});
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned);
        chart->stateFlags = turned ? chartstate::turned : 0;
        chart->kindFlags = 0;
        // Read anew in each round, because the second one starts from the lengths the first one
        // left.
        const double x = chart->axes[0].length;
        const double y = chart->axes[3].length;
        scale(20000, scaling(2.0, 3.0, c));
        EXPECT_DOUBLE_EQ(chart->axes[0].length, x * (turned ? 3.0 : 2.0));
        EXPECT_DOUBLE_EQ(chart->axes[3].length, y * (turned ? 2.0 : 3.0));
    }
}

// An axis with kAxisKeptInPlace must come out byte for byte the same, even when the transform
// scales, moves and includes the texts. Axis 1, without the flag, shows that the resize did
// happen: 22.0 is its length of 11.0 doubled.
TEST_F(ChartPartResizeTest, TheWholeChartLeavesAnAxisKeptInPlaceAlone) {
    const Point c = middle();
    addPart(20000, {c.x - 10000, c.y - 5000, 20000, 10000});
    chart->axes[3].flags2 |= kAxisKeptInPlace;
    const ChartAxis kept = chart->axes[3];
    PartTransform t = scaling(2.0, 2.0, c, 1);
    t.flags |= transformflag::shift;
    t.dx = 3000;
    t.dy = -2000;
    scale(20000, t);
    EXPECT_EQ(std::memcmp(&chart->axes[3], &kept, sizeof kept), 0);
    EXPECT_DOUBLE_EQ(chart->axes[0].length, 22.0);
}

// Part 22000 is value box 0. Its position goes through the drawing point, its size is multiplied
// (5.0 * 2 = 10.0 and 2.0 * 0.5 = 1.0), and a recalculation is asked for.
TEST_F(ChartPartResizeTest, TheLegendBoxScalesItsPositionSizeAndPlaces) {
    const Point c = middle();
    addPart(22000, {c.x - 10000, c.y - 5000, 20000, 10000});
    ChartValueBox& box = chart->valueBoxes[0];
    box.values[0] = 3.0;
    box.values[1] = 4.0;
    box.values[2] = 5.0;
    box.values[3] = 2.0;
    box.mode = 1;
    const Point before = toDrawingPoint(chart, 3.0, 4.0);
    const RescaleEntry entry = scale(22000, scaling(2.0, 0.5, {0, 0}));
    EXPECT_EQ(entry.needsRecalculation, 1);
    EXPECT_EQ(toDrawingPoint(chart, box.values[0], box.values[1]), (Point{2 * before.x, before.y / 2}));
    EXPECT_DOUBLE_EQ(box.values[2], 10.0);
    EXPECT_DOUBLE_EQ(box.values[3], 1.0);
    // Bit 1 was set before; scaling adds 2 and 4, giving 7. Box 1 below keeps mode 0, so the
    // change is confined to the legend's box.
    EXPECT_EQ(box.mode, 1 | 0x2 | 0x4);
    for (int p = 0; p < kPlaces; ++p) EXPECT_EQ(chart->places[p].flags, 1) << p;
    EXPECT_EQ(chart->valueBoxes[1].mode, 0);
}

// Part 23100 leads to axis 21, index 20. With these kind and layout values it is resized by
// itself, so axis 1 must stay identical. The anchor is the axis's own origin, which is why its
// offset pairs simply double.
TEST_F(ChartPartResizeTest, AxisTwentyOneAsAScaleOfItsOwnScalesAboutItsOrigin) {
    const Point c = middle();
    addPart(23100, {c.x - 10000, c.y - 5000, 20000, 10000});
    chart->kindFlags = 0x4;
    chart->layoutMode = 0x201;
    const ChartAxis before = chart->axes[20];
    const ChartAxis axis1 = chart->axes[0];
    const Point origin = toDrawingPoint(chart, before.originX, before.originY);
    EXPECT_EQ(scale(23100, scaling(2.0, 2.0, origin)).needsRecalculation, 1);
    EXPECT_DOUBLE_EQ(chart->axes[20].length, before.length * 2.0);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(chart->axes[20].offsets[k][0], 2 * before.offsets[k][0]) << k;
        EXPECT_EQ(chart->axes[20].offsets[k][1], 2 * before.offsets[k][1]) << k;
    }
    EXPECT_EQ(std::memcmp(&chart->axes[0], &axis1, sizeof axis1), 0) << "only axis 21 changes";
    EXPECT_FALSE(chart->axes[20].flags2 & kAxisScaledInPass);
}

TEST_F(ChartPartResizeTest, AChartNeverComputedIsOnlyMarked) {
    const Point c = middle();
    addPart(10025, {c.x - 10000, c.y - 5000, 20000, 10000});
    freeMem(chart->places);
    // Cleared after freeing so that bytesOf skips the array and does not read released memory.
    chart->places = nullptr;
    const auto before = bytesOf(chart);
    // The same part id yields 0 on a computed chart. Without places there is nothing to scale, so
    // the request for a recalculation is the sole effect and the snapshot stays equal.
    EXPECT_EQ(scale(10025, scaling(2.0, 2.0, c, 1)).needsRecalculation, 1);
    EXPECT_EQ(bytesOf(chart), before);
}

// One unusable factor is enough to drop the scaling in both directions: with 0.0 and 1.0 nothing
// changes, and no recalculation is requested, though this part asks for one when it is really
// scaled.
TEST_F(ChartPartResizeTest, FactorsThatAreNoSizeScaleNothingAndAMoveStillApplies) {
    const Point c = middle();
    addPart(22000, {c.x - 10000, c.y - 5000, 20000, 10000});
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double sx, sy;
    };
    // NaN needs its own case because comparisons such as f <= 0 are false for it, so a plain range
    // check could let it pass.
    for (const Case f : {Case{0.0, 1.0}, Case{1.0, 0.0}, Case{-2.0, 2.0}, Case{kNaN, 1.0}, Case{1.0, kInf}}) {
        SCOPED_TRACE(testing::Message() << f.sx << " " << f.sy);
        const auto before = bytesOf(chart);
        EXPECT_EQ(scale(22000, scaling(f.sx, f.sy, c, 1)).needsRecalculation, 0);
        EXPECT_EQ(bytesOf(chart), before);
    }
    PartTransform t = scaling(0.0, 0.0, c, 1);
    t.flags |= transformflag::shift;
    t.dx = t.dy = 1000;
    const double x = chart->valueBoxes[0].values[0];
    EXPECT_EQ(scale(22000, t).needsRecalculation, 0);
    // The move of 1000 units is 0.1 in stored units. The mode stays at exactly 1, so the bits that
    // scaling adds must not appear.
    EXPECT_DOUBLE_EQ(chart->valueBoxes[0].values[0], x + 0.1);
    EXPECT_EQ(chart->valueBoxes[0].mode, 1);
}

TEST_F(ChartPartResizeTest, APartWithoutElementOrWithoutChartIsLeftAlone) {
    // No part was added in this test, so lookup returns null for every id and the chart has to
    // stay as it was, unmarked.
    const auto before = bytesOf(chart);
    EXPECT_EQ(scale(20000, scaling(2.0, 2.0, {0, 0}, 1)).needsRecalculation, 0);
    EXPECT_EQ(bytesOf(chart), before);
    // Built by hand because scale() fills in the fixture's chart, and this case needs a null one.
    RescaleEntry entry{nullptr, 20000, 0};
    const PartTransform t = scaling(2.0, 2.0, {0, 0});
    scaleChartPart(d, &entry, &t);
    EXPECT_EQ(entry.needsRecalculation, 0);
}

} // namespace
