// The representation commands of a curve element and the registry flag word
// of a curve.
#include "chart/layout/curvecommands.h"

#include <gtest/gtest.h>

#include <vector>

#include "chart/layout/curvecount.h"
#include "chart/model/chart.h"
#include "framework/base/dynarray.h"
#include "layoutfixture.h"
#include "resources/stringids.h"

namespace {

namespace s = ids::analysis;
namespace co = curveoption;

constexpr int16_t kCurve1 = 22; // element id of curve 1

// Returns the ids in the order in which listCurveCommands put them, so comparing the result also
// checks the order of the commands. The items are copied out before freeArray releases the list.
std::vector<int32_t> listCommands(Chart* chart, int16_t id) {
    DynArray list;
    initArray(&list, sizeof(int32_t));
    listCurveCommands(chart, id, &list);
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.count; ++i) out.push_back(*static_cast<int32_t*>(getArrayItem(&list, i)));
    freeArray(&list);
    return out;
}

// Goes through all 32 input bits one at a time. Several share an output bit, such as 0x1, 0x4 and
// 0x8, which all give 0x4. 0x10000000 gives two bits, and 0x20000, 0x40000000 and 0x80000000 give
// none.
TEST(ConvertCurveFlags, EveryInputBitAloneGivesItsOutputBit) {
    struct Case {
        uint32_t in, out;
    };
    const Case cases[] = {
        {0x00000001, 0x4},        {0x00000002, 0x2},        {0x00000004, 0x4},     {0x00000008, 0x4},
        {0x00000010, 0x10},       {0x00000020, 0x8},        {0x00000040, 0x8},     {0x00000080, 0x8},
        {0x00000100, 0x8},        {0x00000200, 0x8},        {0x00000400, 0x8},     {0x00000800, 0x4},
        {0x00001000, 0x4},        {0x00002000, 0x4},        {0x00004000, 0x4},     {0x00008000, 0x10},
        {0x00010000, 0x20},       {0x00020000, 0},          {0x00040000, 0x10000}, {0x00080000, 0x8},
        {0x00100000, 0x8000},     {0x00200000, 0x20000},    {0x00400000, 0x80},    {0x00800000, 0x40000},
        {0x01000000, 0x80000},    {0x02000000, 0x100000},   {0x04000000, 0x100},   {0x08000000, 0x800000},
        {0x10000000, 0x03000000}, {0x20000000, 0x04000000}, {0x40000000, 0},       {0x80000000u, 0},
    };
    for (const Case& c : cases) {
        // Without markerBars no bit is dropped, with it the pre-step needs 0x10000.
        EXPECT_EQ(convertCurveFlags(c.in, 0), c.out) << std::hex << c.in;
        // 0x10000 is the one bit whose result may depend on the second argument, so it is compared
        // only without it; CombinedRules covers it together with other bits.
        if (c.in != 0x10000) {
            EXPECT_EQ(convertCurveFlags(c.in, 1), c.out) << std::hex << c.in;
        }
    }
}

// Some combinations give more than the sum of their bits. 0x2 and 0x1 alone give 0x2 and 0x4, but
// together 0x08000000 is added. With 0x10, the range sample, the extra bit stays away and the
// result is the plain sum 0x16.
TEST(ConvertCurveFlags, CombinedRules) {
    // Marker with a line, bar or error bar sample and no range sample.
    EXPECT_EQ(convertCurveFlags(0x2 | 0x1, 0), 0x08000006u);
    EXPECT_EQ(convertCurveFlags(0x2 | 0x20, 0), 0x0800000Au);
    EXPECT_EQ(convertCurveFlags(0x2 | 0x100000, 0), 0x08008002u);
    EXPECT_EQ(convertCurveFlags(0x2 | 0x10 | 0x1, 0), 0x16u);
    // Enlarged markers: 0x10, 0x4000 and 0x8000 dropped, 0x800 and 0x40 added.
    EXPECT_EQ(convertCurveFlags(0x10000 | 0x10, 1), 0x860u);
    // Alone, 0x4000 and 0x8000 would give 0x4 and 0x10. Here both are gone, leaving 0x20 from
    // 0x10000 and the added 0x800. 0x40 appears only in the case above, where 0x10 was dropped.
    EXPECT_EQ(convertCurveFlags(0x10000 | 0x4000 | 0x8000, 1), 0x820u);
    EXPECT_EQ(convertCurveFlags(0x10000 | 0x10, 0), 0x30u);
    // Dropping 0x4000 also removes the partner of the marker bit 0x2, so 0x08000000 is not added.
    EXPECT_EQ(convertCurveFlags(0x10000 | 0x4000 | 0x2, 1), 0x822u);
}

// Curve 33 reads slot 1 and curve 34 slot 2. Bars are therefore curves 1, 32 and 33, which makes
// 3. One matching bit of the mask is enough, so asking for line or bars adds curves 2 and 34 and
// gives 5.
TEST(CurveOptions, CountWrapsCurveNumbersAbove32) {
    ChartPtr chart = makeChart(1, 1);
    chart->slots[1].options = co::barCurve;
    chart->slots[2].options = co::line;
    chart->slots[32].options = co::barCurve;
    chart->curveCount = 34; // slots 1..32, then 1 and 2 again
    EXPECT_EQ(countCurvesWithOptions(chart.get(), co::barCurve), 3);
    EXPECT_EQ(countCurvesWithOptions(chart.get(), co::line | co::barCurve), 5);
    chart->curveCount = 32;
    EXPECT_EQ(countCurvesWithOptions(chart.get(), co::barCurve), 2);
}

// The predicates overlap. A spline or a fit is both line-like and step-like, while a plain
// staircase is only step-like. A line with blockBars stays line-like. Boxes count as bar or box
// without barCurve, and either 0x400 or 0x800 is enough for error bars.
TEST(CurveOptions, Predicates) {
    struct Case {
        uint32_t options;
        int16_t barOrBox, blockLine, lineLike, stepLike, errorBars;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {co::line, 0, 0, 1, 0, 0},
        {co::line | co::blockBars, 0, 1, 1, 0, 0},
        {co::staircase, 0, 0, 0, 1, 0},
        {0x00010000, 0, 0, 1, 1, 0}, // spline
        {0x00040000, 0, 0, 1, 1, 0}, // polynomial fit
        {co::notchedBoxes, 1, 0, 0, 0, 0},
        {co::barCurve | 0x800, 1, 0, 0, 0, 1},
        {0x400, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        ChartCurve curve{};
        curve.options = c.options;
        EXPECT_EQ(isBarOrBoxCurve(&curve), c.barOrBox) << std::hex << c.options;
        EXPECT_EQ(isBlockLineCurve(&curve), c.blockLine) << std::hex << c.options;
        EXPECT_EQ(isLineLikeCurve(&curve), c.lineLike) << std::hex << c.options;
        EXPECT_EQ(isStepLikeCurve(&curve), c.stepLike) << std::hex << c.options;
        EXPECT_EQ(hasErrorBarOption(&curve), c.errorBars) << std::hex << c.options;
    }
}

// Per starting option word: the ids offered, and the option word after each.
TEST(CurveCommands, OfferedCommandsAndTheirResults) {
    // A command offered for the starting word, and the whole option word it must leave. The steps
    // do not build on each other.
    struct Step {
        int32_t id;
        uint32_t after;
    };
    struct Case {
        const char* name;
        uint32_t kindFlags;
        uint32_t layoutFlags;
        uint32_t options;
        std::vector<Step> steps;
    };
    // What commandLine leaves of a curve without integration, whatever its shape was before.
    const uint32_t lineWord = co::line | co::lineCommand | co::unfilled;
    // The shape commands replace the shape but keep integrate and differentiate.
    // commandIntegrateOff takes the place of commandIntegrateOn once integrate is set. Kind flag
    // 0x01 puts the block variants first, and the stacked layout adds stacked commands and removes
    // the integration ones. For box plots the three box kinds exclude one another, and choosing
    // one also clears line and blockBars. commandBars on a filled staircase keeps staircase but
    // turns areaFill into unfilled.
    const Case cases[] = {
        {"line",
         0,
         0,
         co::line | co::notStaircaseCommand,
         {{s::commandLine, lineWord},
          {s::commandLineFilled, co::line | co::lineCommand | co::areaFill},
          {s::commandBars, co::barCurve},
          {s::commandIntegrateOn, co::line | co::notStaircaseCommand | co::integrate},
          {s::commandDifferentiateOn, co::line | co::notStaircaseCommand | co::differentiate}}},
        {"filled staircase",
         0,
         0,
         co::staircase | co::areaFill | co::notStaircaseCommand,
         {{s::commandLine, lineWord},
          {s::commandLineFilled, co::line | co::lineCommand | co::areaFill},
          {s::commandBars, co::barCurve | co::staircase | co::unfilled},
          {s::commandStaircase, co::staircase | co::notStaircaseCommand | co::unfilled},
          {s::commandStaircaseFilled, co::staircase | co::notStaircaseCommand | co::areaFill},
          {s::commandIntegrateOn, co::staircase | co::areaFill | co::notStaircaseCommand | co::integrate},
          {s::commandDifferentiateOn, co::staircase | co::areaFill | co::notStaircaseCommand | co::differentiate}}},
        {"integrated bars in a depth chart",
         0x01,
         0,
         co::barCurve | co::integrate,
         {{s::commandBlockLine, lineWord | co::blockBars | co::integrate},
          {s::commandBlockLineFilled, co::line | co::lineCommand | co::areaFill | co::blockBars | co::integrate},
          {s::commandBlockBars, co::barCurve | co::blockBars | co::integrate},
          {s::commandLine, lineWord | co::integrate},
          {s::commandLineFilled, co::line | co::lineCommand | co::areaFill | co::integrate},
          {s::commandBars, co::barCurve | co::integrate},
          {s::commandIntegrateOff, co::barCurve},
          {s::commandDifferentiateOn, co::barCurve | co::integrate | co::differentiate}}},
        {"stacked line (no integration with stacks)",
         0,
         layoutflag::stacked,
         co::line | co::stackedBars,
         {{s::commandLine, lineWord},
          {s::commandLineFilled, co::line | co::lineCommand | co::areaFill},
          {s::commandBars, co::barCurve},
          {s::commandStackedLine, co::line | co::lineCommand | co::stackedBars}}},
        {"stacked bars in a depth chart",
         0x01,
         layoutflag::stacked,
         co::barCurve | co::stackedBars | co::blockBars,
         {{s::commandBlockLine, lineWord | co::blockBars},
          {s::commandBlockLineFilled, co::line | co::lineCommand | co::areaFill | co::blockBars},
          {s::commandBlockBars, co::barCurve | co::blockBars},
          {s::commandStackedBlockBars, co::barCurve | co::stackedBars | co::blockBars},
          {s::commandLine, lineWord},
          {s::commandLineFilled, co::line | co::lineCommand | co::areaFill},
          {s::commandBars, co::barCurve},
          {s::commandStackedBars, co::barCurve | co::stackedBars}}},
        {"box plot",
         0,
         0,
         co::barCurve | co::hingeBoxes | co::blockBars | co::line,
         {{s::kindHingeBoxes, co::barCurve | co::hingeBoxes},
          {s::kindNotchedBoxes, co::barCurve | co::notchedBoxes},
          {s::kindDotPlot, co::barCurve | co::dotPlot}}},
        {"markers only", 0, 0, 0x2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr chart = makeChart(1, 1);
        chart->kindFlags = c.kindFlags;
        chart->layoutFlags = c.layoutFlags;
        chart->slots[1].options = c.options;
        std::vector<int32_t> expected;
        for (const Step& step : c.steps) expected.push_back(step.id);
        // Compares ids and order. The empty step list of "markers only" demands an empty list.
        EXPECT_EQ(listCommands(chart.get(), kCurve1), expected);
        for (const Step& step : c.steps) {
            // A fresh copy for each step, so every command starts from the same option word.
            ChartCurve curve = chart->slots[1];
            // Two bits with different fates: 0x40 is cleared by the shape commands and kept by the
            // integration ones, while 0x8 must survive both. So commandBars leaves 0x8 and
            // commandIntegrateOn leaves 0x48.
            curve.options5 = 0x40 | 0x8;
            applyCurveCommand(chart.get(), &curve, step.id);
            EXPECT_EQ(curve.options, step.after) << std::hex << step.id;
            // Relies on the numbering of the string ids: the integrate and differentiate commands
            // must lie above the other commands used in the table. A new shape command with a
            // higher id would be taken for a toggle here.
            const bool toggles = step.id >= static_cast<int32_t>(s::commandIntegrateOn);
            EXPECT_EQ(curve.options5, toggles ? 0x48u : 0x8u) << std::hex << step.id;
        }
    }
}

// staircase and line end up set side by side. notStaircaseCommand gives way to lineCommand, and
// unfilled is added, which the stacked line in the table above does not get.
TEST(CurveCommands, StackedLineOnAStaircaseKeepsTheStaircase) {
    ChartPtr chart = makeChart(1, 1);
    ChartCurve curve{};
    curve.options = co::staircase | co::notStaircaseCommand;
    applyCurveCommand(chart.get(), &curve, s::commandStackedLine);
    EXPECT_EQ(curve.options, co::staircase | co::line | co::lineCommand | co::stackedBars | co::unfilled);
}

// Without an X column the bars take over sideBySideBars from the template curve. With X column 2
// they become interval bars and the template's bit is not taken. In both cases line is cleared.
TEST(CurveCommands, BarsWithAnXColumnAreIntervalBars) {
    ChartPtr chart = makeChart(1, 1);
    chart->templateCurve.options = co::sideBySideBars;
    for (int32_t xColumn : {0, 2}) {
        ChartCurve curve{};
        curve.options = co::line;
        curve.xColumn = xColumn;
        applyCurveCommand(chart.get(), &curve, s::commandBars);
        EXPECT_EQ(curve.options, xColumn ? co::barCurve | co::intervalBars : co::barCurve | co::sideBySideBars);
    }
}

// Excluded are chart kinds, through kindFlags, and curves, through their options or the marker
// bars in shapeWords[2]. Id 1022 addresses the error bars of curve 1, which offer nothing even
// though the curve itself is a line.
TEST(CurveCommands, NoCommandsForExcludedCurvesAndKinds) {
    struct Case {
        const char* name;
        uint32_t kindFlags;
        uint32_t options;
        int16_t markerBars;
        int16_t id;
    };
    const Case cases[] = {
        {"pie", 0x02, co::line, 0, kCurve1},
        {"polar", 0x0800, co::line, 0, kCurve1},
        {"bubble", 0x0100, co::line, 0, kCurve1},
        {"range bars", 0, co::barCurve | co::rangeBars, 0, kCurve1},
        {"range bars side by side", 0, co::barCurve | co::rangeBarsSideBySide, 0, kCurve1},
        {"rectangles as markers", 0, co::barCurve | co::rectBarOption, 1, kCurve1},
        {"outlier boxes", 0, co::barCurve | co::outlierBoxes, 0, kCurve1},
        {"error bars of a curve with error bars", 0, co::line | 0x400, 0, 1022},
        {"error bars of a fitted curve", 0, co::line | 0x40000, 0, 1022},
    };
    for (const Case& c : cases) {
        ChartPtr chart = makeChart(1, 1);
        chart->kindFlags = c.kindFlags;
        chart->slots[1].options = c.options;
        chart->slots[1].shapeWords[2] = c.markerBars;
        // Set to 1 beforehand so that the check sees current being cleared, not merely left at 0.
        uint32_t mask = 1, current = 1;
        EXPECT_EQ(getCurveCommandMask(chart.get(), c.id, &mask, &current), 0) << c.name;
        EXPECT_EQ(current, 0u) << c.name;
        EXPECT_TRUE(listCommands(chart.get(), c.id).empty()) << c.name;
    }
    // The legend entry of a curve with error bars still offers its commands.
    ChartPtr chart = makeChart(1, 1);
    chart->slots[1].options = co::line | 0x400;
    // 10022 is the legend entry of curve 1. The same options under id 1022 gave an empty list
    // above, so the element decides here, not the curve.
    EXPECT_FALSE(listCommands(chart.get(), 10022).empty());
}

// These kinds still have commands, hence the answer 1, but the mask must contain neither integrate
// nor differentiate. The mask uses the bits of the option word, so it can be tested with the
// curveoption constants.
TEST(CurveCommands, IntegrationNeedsAPlainKind) {
    for (uint32_t kindFlags : {0x02000000u, 0x00040000u, 0x00080000u, 0x00100000u}) {
        ChartPtr chart = makeChart(1, 1);
        chart->kindFlags = kindFlags;
        chart->slots[1].options = co::line;
        uint32_t mask = 0, current = 0;
        ASSERT_EQ(getCurveCommandMask(chart.get(), kCurve1, &mask, &current), 1);
        EXPECT_EQ(mask & (co::integrate | co::differentiate), 0u) << std::hex << kindFlags;
    }
}

} // namespace
