// Axis markers: which markers are drawn, their registry entries, the line
// across the plot, where the text stands on either side of the plot, the
// full circle of a polar radial axis, and the labels that markers suppress.
#include <gtest/gtest.h>

#include <string>

#include "chart/layout/axismarker.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "outputfixture.h"
#include "textfixture.h"

namespace {

// Each test places one axis, builds a marker, draws it into an output chart and then reads back
// the primitives and the registry. The chart, the axis and the marker text are shared fixture
// state, and primitives add up in the chart, so a test that draws again first takes a new chart.
// The axis starts at 2 cm, 3 cm and is 10 cm long. Expected positions are in drawing units, 10000
// to the centimetre, so value 4 on the left axis lies at 3 + 4 = 7 cm, or 70000.
class AxisMarkerTest : public ChartTextTest {
protected:
    ChartPtr chart = makeOutputChart();
    ChartAxis axis{};
    char text[8] = "limit";

    void SetUp() override {
        ChartTextTest::SetUp();
        place(axisLeftY, 0, 10);
    }
    // Resets the position, limits and chain fields but not axis.flags or axis.marks, so a flag set
    // by a test outlives a later call.
    void place(int16_t n, double low, double high) {
        axis.placement = n;
        axis.minimum = low;
        axis.maximum = high;
        axis.originX = 2;
        axis.originY = 3;
        axis.length = 10;
        axis.valueMode = 1;
        axis.chainNext = axis.chainPrevious = -1;
    }
    // The returned marker points at the fixture's text buffer instead of owning a copy.
    AxisMark marker(double value, bool line, bool withText) {
        AxisMark m{};
        m.kind = 1;
        m.position = value;
        m.line = line ? kTestLine : kNoLine;
        m.style = textStyle(0, 10000);
        m.text = withText ? text : nullptr;
        m.size1 = 500;  // text gap
        m.size2 = 1000; // overhang
        return m;
    }
    // Draws the marker as the first one of the axis, factor 1 cm per unit,
    // 8 cm across the plot.
    void draw(const AxisMark& m) {
        // The factor carries the direction of the axis: limits 0 to 10 give 1, the reversed limits
        // 10 to 0 give -1.
        drawAxisMarker(chart.get(), &axis, 5, axis.placement, axis.length / (axis.maximum - axis.minimum), m, 8);
    }
    // Five letters of "limit" at one fixed advance; font and size must match those given in
    // marker().
    int32_t textWidth() const { return 5 * testCharAdvance(0, 10000); }
};

TEST_F(AxisMarkerTest, WhatIsDrawn) {
    struct Case {
        const char* what;
        double low, high, value;
        bool on, line, text;
        int32_t primitives;
        int16_t entries;
    };
    // The limits count as inside and are compared without tolerance, so 10.000001 and -1e-9 draw
    // nothing. Line and text are two primitives but share one registry entry.
    const Case cases[] = {
        {"a marker at the minimum", 0, 10, 0, true, true, true, 2, 1},
        {"a marker at the maximum", 0, 10, 10, true, true, true, 2, 1},
        {"just outside", 0, 10, 10.000001, true, true, true, 0, 0},
        {"below the minimum", 0, 10, -1e-9, true, true, true, 0, 0},
        {"between the limits of a reversed axis", 10, 0, 4, true, true, false, 1, 1},
        {"off", 0, 10, 5, false, true, true, 0, 0},
        {"neither line nor text", 0, 10, 5, true, false, false, 0, 0},
        {"a text without line: the text alone", 0, 10, 5, true, false, true, 1, 1},
        {"a line without text", 0, 10, 5, true, true, false, 1, 1},
    };
    for (const Case& c : cases) {
        chart = makeOutputChart();
        place(axisLeftY, c.low, c.high);
        AxisMark m = marker(c.value, c.line, c.text);
        m.kind = c.on ? 1 : 0;
        draw(m);
        EXPECT_EQ(countPrimitives(chart.get()), c.primitives) << c.what;
        // Stops the test on a mismatch, because the checks below read entry 1; the registry counts
        // from 1.
        ASSERT_EQ(chart->registryCount, c.entries) << c.what;
        if (c.entries) {
            EXPECT_EQ(chart->registry[1].id, 30200 + axisLeftY) << c.what;
            EXPECT_EQ(chart->registry[1].flags, 0x205 | 0x1000) << c.what << ": flags 0x205 under the axes (20000)";
            EXPECT_EQ(chart->registry[1].value, 4) << c.what;
        }
        // A single primitive in a case with text must be the text, which shows that the missing
        // line left nothing behind.
        if (c.text && c.primitives == 1) {
            EXPECT_EQ(primitiveKind(getPrimitive(chart.get(), 1)), primkind::text) << c.what;
        }
    }
}

TEST_F(AxisMarkerTest, VerticalAxisSides) {
    // Left axis: the line starts the overhang left of the axis, the text ends
    // the gap left of the line's start, centred on the line.
    draw(marker(4, true, true));
    ASSERT_EQ(countPrimitives(chart.get()), 2);
    const ChartPrimitive* line = getPrimitive(chart.get(), 1);
    ASSERT_EQ(primitiveKind(line), primkind::line);
    const std::vector<ChartPoint> ends = pointsOf(line);
    // Point 1 is the end at the axis and point 0 the far end. The overhang of 1000 moves only the
    // start.
    EXPECT_EQ(ends[1].x, 20000 - 1000) << "start";
    EXPECT_EQ(ends[0].x, 20000 + 80000) << "far end";
    EXPECT_EQ(ends[0].y, 70000);
    EXPECT_EQ(getPrimitive(chart.get(), 1)->elementId, 30200 + axisLeftY);
    const ChartPrimitive* label = getPrimitive(chart.get(), 2);
    ASSERT_EQ(primitiveKind(label), primkind::text);
    const ChartPoint anchor = primitivePoints(label)[0];
    // The anchor is the left edge of the text, so adding the width gives its right edge: 19000 -
    // 500 = 18500.
    EXPECT_EQ(anchor.x + textWidth(), 19000 - 500);
    EXPECT_LT(anchor.y, 70000);
    EXPECT_STREQ(primitiveText(label), "limit");

    // Right axis (far side): the text begins the gap right of the start.
    chart = makeOutputChart();
    place(axisRightY, 0, 10);
    // Set after place(), which leaves the flags alone.
    axis.flags = 0x02;
    draw(marker(4, true, true));
    ASSERT_EQ(countPrimitives(chart.get()), 2);
    // The overhang and the gap now count to the right: 20000 + 1000 = 21000, then 21000 + 500 =
    // 21500 for the text.
    EXPECT_EQ(pointsOf(getPrimitive(chart.get(), 1))[1].x, 21000);
    EXPECT_EQ(primitivePoints(getPrimitive(chart.get(), 2))[0].x, 21500);
}

// The text of a reference line stands in the box of its text style (frame,
// background and margins), not framed in the line's style.
TEST_F(AxisMarkerTest, TheTextTakesTheBoxOfItsStyleNotTheLine) {
    for (const int16_t n : {axisLeftY, axisBottomX}) {
        chart = makeOutputChart();
        place(n, 0, 10);
        // Kept in a named variable because the primitives hold the addresses of its line, frame
        // and background, which the checks below compare.
        AxisMark m = marker(4, true, true);
        m.style.frame.packed = linebits::pack(0, 0, 1, 1);
        m.style.margin = 700;
        m.style.storedValue = 300;
        draw(m);
        ASSERT_EQ(countPrimitives(chart.get()), 2) << n;
        EXPECT_EQ(getPrimitive(chart.get(), 1)->attrRecord, &m.line) << n;
        const ChartPrimitive* label = getPrimitive(chart.get(), 2);
        EXPECT_EQ(label->attrRecord, &m.style.frame) << n;
        EXPECT_EQ(label->attrData, &m.style.background) << n;
        // Points 4 and 10 of a text carry style values in z; the margin and the stored value
        // differ so that a swap would show.
        EXPECT_EQ(primitivePoints(label)[4].z, 700) << n;
        EXPECT_EQ(primitivePoints(label)[10].z, 300) << n;
    }
}

TEST_F(AxisMarkerTest, HorizontalAxisAndAlignment) {
    place(axisBottomX, 0, 10);
    AxisMark m = marker(5, true, true);
    m.style.charStyle.alignment = 2;
    draw(m);
    ASSERT_EQ(countPrimitives(chart.get()), 2);
    const std::vector<ChartPoint> ends = pointsOf(getPrimitive(chart.get(), 1));
    // The value now runs along x: 2 + 5 = 7 cm. The overhang and the 8 cm across the plot count
    // from the axis's y of 3 cm.
    EXPECT_EQ(ends[1].x, 70000);
    EXPECT_EQ(ends[1].y, 30000 - 1000);
    EXPECT_EQ(ends[0].y, 30000 + 80000);
    const ChartPoint anchor = primitivePoints(getPrimitive(chart.get(), 2))[0];
    EXPECT_EQ(anchor.x, 70000 - textWidth() / 2) << "centred on the line";
    // Only a bound, since the height of the text also plays a part and is not worked out here.
    EXPECT_LT(anchor.y, 29000 - 500) << "below the start on the near side";
}

TEST_F(AxisMarkerTest, PolarRadialAxisDrawsACircle) {
    // Replaces the mode 1 that place() set during SetUp; a later place() would undo it.
    axis.valueMode = 0;
    draw(marker(4, true, true));
    // One primitive although the marker has a text: the circle is drawn without it.
    ASSERT_EQ(countPrimitives(chart.get()), 1);
    EXPECT_EQ(primitiveKind(getPrimitive(chart.get(), 1)), primkind::ellipse);
}

TEST_F(AxisMarkerTest, ColourScaleAxisRegistersUnderItsGroup) {
    place(21, 0, 10);
    chart->kindFlags = 0x20000;
    draw(marker(4, true, false));
    // The 0x1000 expected for the left axis gives way to 0x20000000 here, while the 0x205 part
    // stays the same.
    ASSERT_EQ(chart->registryCount, 1);
    EXPECT_EQ(chart->registry[1].flags, 0x205 | 0x20000000) << "under the colour scale (23100)";
}

TEST_F(AxisMarkerTest, OnlyMarkersWithTextSuppressLabels) {
    // The lookup reads the marks stored in the axis, so nothing has to be drawn first.
    axis.marks[0] = marker(2.5, true, true);
    axis.marks[1] = marker(5, true, false);
    axis.marks[2] = marker(7.5, true, true);
    // Position and text stay valid, so only the switched-off kind can make the lookup fail.
    axis.marks[2].kind = 0;
    EXPECT_EQ(isMarkerValue(2.5, &axis), 1);
    EXPECT_EQ(isMarkerValue(2.5000000001, &axis), 0) << "exact equality";
    EXPECT_EQ(isMarkerValue(5, &axis), 0) << "no text";
    EXPECT_EQ(isMarkerValue(7.5, &axis), 0) << "off";
    char empty[] = "";
    axis.marks[0].text = empty;
    EXPECT_EQ(isMarkerValue(2.5, &axis), 0) << "an empty text";
}

} // namespace
