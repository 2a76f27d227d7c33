// The value classes of object maps: the first computation's styles of the
// six schemes (hatch distances, hatch widths, line widths, line colours,
// the colour ramp from grey or from blue to red), the class a value falls
// in, graded or discrete, and the styles between two classes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart/model/chart.h"
#include "chart/render/objectclasses.h"
#include "framework/base/missingvalue.h"
#include "renderfixture.h"

namespace {

constexpr uint32_t kSquareRootGrading = 0x800000;

// A class axis 0..100 over 10 cm whose major grid positions lie every
// 2.5 cm: five classes with limits 0, 25, 50, 75, 100 in slots 1 to 5.
class ClassAxis : public ::testing::Test {
protected:
    void SetUp() override {
        chart = makeRenderChart();
        axis = &chart->axes[3];
        axis->minimum = 0;
        axis->maximum = 100;
        axis->length = 10;
        setLimits({0, 25, 50, 75, 100});
        chart->stateFlags |= mapstate::gradingOn;
    }
    void TearDown() override { axis->tickSets[0].values = saved; }
    void setLimits(std::vector<double> limits) {
        positions.clear();
        for (int k = 1; k < kChartSlotCount; ++k) setClassLimit(chart.get(), k, kMissingValue);
        for (size_t i = 0; i < limits.size(); ++i) {
            positions.push_back(limits[i] / 10.0);
            setClassLimit(chart.get(), static_cast<int32_t>(i % kMostClassSlots) + 1, limits[i]);
        }
        if (!savedTaken) saved = axis->tickSets[0].values;
        savedTaken = true;
        axis->tickSets[0].values.count = static_cast<int16_t>(positions.size());
        axis->tickSets[0].values.values = positions.data();
    }
    ChartCurve& slot(int k) { return chart->slots[k]; }

    RenderChartPtr chart;
    ChartAxis* axis = nullptr;
    std::vector<double> positions;
    ValueList saved{};
    bool savedTaken = false;
};

} // namespace

TEST_F(ClassAxis, HatchSchemesGradeDistancesAndWidthsFromTheFirstToTheLastClass) {
    struct Case {
        const char* name;
        uint32_t scheme;
        int16_t first, middle, last; // slots 1, 3, 5
        bool widths;                 // hatchA, else the distance
        uint8_t style;
        int16_t angle;
        bool squareRoots;
    };
    // Distances grade by square roots: slot 3 sits at sqrt(50) / sqrt(100).
    const Case cases[] = {
        {"dense hatch", mapscheme::hatchDensity, 150, 65, 30, false, 0x01, 45, true},
        {"cross hatch", 0, 300, 130, 60, false, 0x04, 45, true},
        {"thick hatch", mapscheme::hatchWidth, 24, 57, 90, true, 0x01, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart->templateCurve.options = c.scheme;
        slot(1).fill2.colour = ColourRecord{0, 0, 200, 0};
        int16_t gradeDistance = -1, gradeWidth = -1;
        assignFillClassStyles(chart.get(), axis, &gradeDistance, &gradeWidth);
        EXPECT_EQ(gradeDistance, c.widths ? 0 : 1);
        EXPECT_EQ(gradeWidth, c.widths ? 1 : 0);
        EXPECT_EQ((chart->templateCurve.options5 & kSquareRootGrading) != 0, c.squareRoots);
        const auto field = [&](int k) { return c.widths ? slot(k).fill2.hatchA : slot(k).fill2.spacing; };
        EXPECT_EQ(field(1), c.first);
        EXPECT_EQ(field(3), c.middle);
        EXPECT_EQ(field(5), c.last);
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(slot(k).fill2.kind, 3);
            EXPECT_EQ(slot(k).fill2.style, c.style);
            EXPECT_EQ(slot(k).fill2.angle, c.angle);
            // Hatch labels stand on a box; the outlines are black.
            EXPECT_EQ(slot(k).line2.colour.black, 255);
        }
        EXPECT_EQ(chart->templateCurve.valueLabels.style.background.kind, 1);
    }
}

TEST_F(ClassAxis, ColourRampFromAGreyFirstFillRunsFrom51To204ElseFromBlueToRed) {
    chart->templateCurve.options = mapscheme::colourRamp;
    slot(1).fill2.kind = 1;
    slot(1).fill2.colour = ColourRecord{128, 128, 128, 0};
    int16_t gradeDistance = -1, gradeWidth = -1;
    assignFillClassStyles(chart.get(), axis, &gradeDistance, &gradeWidth);
    EXPECT_EQ(gradeDistance, 0);
    EXPECT_EQ(gradeWidth, 0);
    EXPECT_EQ(slot(1).fill2.colour.red, 51);
    EXPECT_EQ(slot(5).fill2.colour.red, 204);
    EXPECT_EQ(slot(5).fill2.colour.green, 204);
    EXPECT_GT(slot(3).fill2.colour.red, 51);
    EXPECT_LT(slot(3).fill2.colour.red, 204);
    EXPECT_EQ(slot(3).fill2.colour.red, slot(3).fill2.colour.blue); // still grey
    EXPECT_EQ(slot(1).fill2.kind, 1);
    EXPECT_EQ(chart->templateCurve.valueLabels.style.background.kind, 0);

    slot(1).fill2.colour = ColourRecord{0, 160, 0, 0};
    assignFillClassStyles(chart.get(), axis, &gradeDistance, &gradeWidth);
    const ColourRecord& first = slot(1).fill2.colour;
    const ColourRecord& last = slot(5).fill2.colour;
    EXPECT_GT(first.blue, first.red);
    EXPECT_GT(last.red, last.blue);
    EXPECT_EQ(last.green, 0);
}

TEST_F(ClassAxis, LineSchemesGradeWidthsFrom100To2000OrColoursToRed) {
    chart->templateCurve.options = mapscheme::lineClasses | mapscheme::lineWidthClasses;
    slot(1).line2.colour = ColourRecord{10, 200, 30, 0};
    assignLineClassStyles(chart.get(), axis);
    EXPECT_EQ(slot(1).line2.width, 100);
    EXPECT_EQ(slot(3).line2.width, 1050);
    EXPECT_EQ(slot(5).line2.width, 2000);
    EXPECT_EQ(slot(3).line2.colour.black, 255);
    EXPECT_EQ(slot(3).fill2.kind, 0);
    EXPECT_EQ(slot(3).line2.packed & 0x1800, 0x0800);

    chart->templateCurve.options = mapscheme::lineClasses;
    slot(1).line2.colour = ColourRecord{10, 200, 30, 7};
    assignLineClassStyles(chart.get(), axis);
    EXPECT_EQ(slot(1).line2.colour.red, 255);
    EXPECT_EQ(slot(1).line2.colour.green, 0);
    EXPECT_EQ(slot(1).line2.colour.blue, 255); // magenta, its black share kept
    EXPECT_EQ(slot(1).line2.colour.black, 7);
    EXPECT_EQ(slot(5).line2.colour.blue, 0); // red at the last class
    EXPECT_EQ(slot(3).line2.colour.blue, 127);

    // A grey outline starts from light grey.
    slot(1).line2.colour = ColourRecord{90, 90, 90, 0};
    assignLineClassStyles(chart.get(), axis);
    EXPECT_EQ(slot(1).line2.colour.red, 222);
    EXPECT_EQ(slot(1).line2.colour.black, 33);
}

TEST_F(ClassAxis, GradingOffLeavesTheClassStyles) {
    chart->stateFlags &= ~mapstate::gradingOn;
    slot(3).fill2.spacing = 77;
    gradeHatch(chart.get(), axis, 1, 5, 150, 30, 0);
    EXPECT_EQ(slot(3).fill2.spacing, 77);
}

TEST_F(ClassAxis, AValueTakesTheClassWhoseLimitsEncloseItElseSlotOne) {
    chart->templateCurve.options = 0;
    for (int k = 1; k <= 5; ++k) {
        slot(k).fill2.spacing = static_cast<int16_t>(100 * k);
        slot(k).fill2.colour = ColourRecord{static_cast<int16_t>(40 * k), 0, 0, 0};
    }
    LineStyleEntry line{};
    FillStyleEntry fill{};
    struct Case {
        double value;
        int32_t graded;   // class
        int16_t spacing;  // graded distance
        int32_t discrete; // class
    };
    const Case cases[] = {
        {30, 2, 220, 3},  // 25 < 30 <= 50: a fifth of the way from slot 2 to 3
        {50, 2, 300, 3},  // at the upper limit
        {0, 1, 100, 1},   // at the first limit: slot 1
        {-5, 1, 100, 1},  // below it
        {101, 1, 100, 1}, // above the last limit
        {100, 4, 500, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        chart->stateFlags &= ~mapstate::discreteClasses;
        EXPECT_EQ(findClassStyle(chart.get(), &line, &fill, axis, c.value, 1, 0), c.graded);
        EXPECT_EQ(fill.spacing, c.spacing);
        chart->stateFlags |= mapstate::discreteClasses;
        const int32_t discrete = findClassStyle(chart.get(), &line, &fill, axis, c.value, 1, 0);
        EXPECT_EQ(discrete, c.discrete);
        EXPECT_EQ(fill.spacing, slot(discrete).fill2.spacing);
    }
    // Without a grade switch the colours are graded.
    chart->stateFlags &= ~mapstate::discreteClasses;
    EXPECT_EQ(findClassStyle(chart.get(), &line, &fill, axis, 30, 0, 0), 2);
    EXPECT_EQ(fill.colour.red, 88);
    EXPECT_EQ(fill.spacing, 200);

    // Equal limits: no class, slot 1 throughout.
    axis->maximum = axis->minimum;
    EXPECT_EQ(findClassStyle(chart.get(), &line, &fill, axis, 30, 1, 0), 1);
    EXPECT_EQ(fill.spacing, 100);
}

TEST_F(ClassAxis, MoreThan31ClassesReuseTheSlots) {
    std::vector<double> limits;
    for (int i = 0; i < 40; ++i) limits.push_back(i * 2.5);
    axis->maximum = 97.5;
    setLimits(limits);
    EXPECT_EQ(countClassLimits(axis), 40);
    // Class 31 (limit 77.5) went into slot 1, class 39 (97.5) into slot 9.
    EXPECT_EQ(getClassLimit(chart.get(), 1), 77.5);
    EXPECT_EQ(getClassLimit(chart.get(), 9), 97.5);
    EXPECT_EQ(getClassLimit(chart.get(), 10), 22.5);
    EXPECT_TRUE(isMissingValue(getClassLimit(chart.get(), 32)));
    LineStyleEntry line{};
    FillStyleEntry fill{};
    // 23 lies between slot 10 (22.5) and slot 11 (25).
    EXPECT_EQ(findClassStyle(chart.get(), &line, &fill, axis, 23, 1, 0), 10);
}

TEST(ClassInterpolation, HalvesRoundAwayFromZero) {
    EXPECT_EQ(interpolateShort(150, 30, 0.5), 90);
    EXPECT_EQ(interpolateShort(0, 3, 0.5), 2);
    EXPECT_EQ(interpolateShort(0, -3, 0.5), -2);
    EXPECT_EQ(interpolateInt(100, 2000, 1.0 / 3.0), 733);
    LineStyleEntry a{}, b{}, out{};
    a.width = 100;
    b.width = 2000;
    interpolateClassLine(&out, a, b, 0.5, 1);
    EXPECT_EQ(out.width, 1050);
}
