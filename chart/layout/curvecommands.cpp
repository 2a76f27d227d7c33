/*
 * Decides which representation commands suit a curve and applies a chosen one to its option bits.
 * getCurveCommandMask supplies the permitted bits and the current ones, listCurveCommands turns
 * the pair into an ordered list of ids, and applyCurveCommand rewrites the option word for one id.
 * convertCurveFlags is separate from that path and translates a flag word into another bit layout
 * by table. The small predicates classify a curve by groups of option bits.
 */
#include "chart/layout/curvecommands.h"

#include "chart/layout/chartnames.h"
#include "chart/layout/curvecount.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/base/dynarray.h"
#include <initializer_list>
#include "resources/stringids.h"

namespace co = curveoption;

namespace {

// One bit of the group is enough. Where two properties must hold together, as in isBlockLineCurve,
// callers need two calls.
bool has(const ChartCurve* curve, uint32_t bits) { return (curve->options & bits) != 0; }

// Kinds whose curves take no representation command: pie, surfaces, ternary,
// rose, star, bubble, table, profile, 3-D scatter, the row kinds of high-low
// charts and the further kinds of bytes 2 and 3.
constexpr uint32_t kKindsWithoutCommands = 0x01E013FE;

// One row of the input table of convertCurveFlags.
struct FlagMapping {
    // One matching input bit sets the whole output, and several rows can match the same word.
    uint32_t input;
    uint32_t output;
};

constexpr FlagMapping kFlagMappings[] = {
    {0x00000001 | 0x00000004 | 0x00000008 | 0x00000800 | 0x00001000 | 0x00002000 | 0x00004000, 0x00000004},
    {0x00000002, 0x00000002},
    {0x00000010 | 0x00008000, 0x00000010},
    {0x00000020 | 0x00000040 | 0x00000080 | 0x00000100 | 0x00000200 | 0x00000400 | 0x00080000, 0x00000008},
    {0x00010000, 0x00000020},
    {0x00040000, 0x00010000},
    {0x00100000, 0x00008000},
    {0x00200000, 0x00020000},
    {0x00400000, 0x00000080},
    {0x00800000, 0x00040000},
    {0x01000000, 0x00080000},
    {0x02000000, 0x00100000},
    {0x04000000, 0x00000100},
    {0x08000000, 0x00800000},
    {0x10000000, 0x03000000},
    {0x20000000, 0x04000000},
};

bool appendCommandId(DynArray* list, int32_t id) { return appendArrayItem(list, &id) != 0; }

// The last two hex digits of a representation command.
int32_t commandCode(int32_t id) { return id & 0xFF; }

} // namespace

int16_t getMarkerBars(const ChartCurve* curve) { return curve->shapeWords[2]; }

int16_t isBarOrBoxCurve(const ChartCurve* curve) { return has(curve, co::barCurve | co::boxKinds) ? 1 : 0; }

int16_t isBlockLineCurve(const ChartCurve* curve) { return has(curve, co::blockBars) && has(curve, co::line) ? 1 : 0; }

int16_t isLineLikeCurve(const ChartCurve* curve) { return has(curve, co::line | co::interpolation | co::fits) ? 1 : 0; }

int16_t isStepLikeCurve(const ChartCurve* curve) {
    return has(curve, co::staircase | co::interpolation | co::fits) ? 1 : 0;
}

int16_t hasErrorBarOption(const ChartCurve* curve) { return has(curve, co::errorBars) ? 1 : 0; }

int16_t isBlockBarOrBoxCurve(const ChartCurve* curve) {
    return has(curve, co::blockBars) && isBarOrBoxCurve(curve) ? 1 : 0;
}

int16_t isIntervalBarCurve(const ChartCurve* curve) {
    return has(curve, co::barCurve) && has(curve, co::intervalBars) ? 1 : 0;
}

int16_t isSideBySideBarCurve(const ChartCurve* curve) {
    return has(curve, co::barCurve) && has(curve, co::sideBySideBars) ? 1 : 0;
}

int32_t countCurvesWithOptions(const Chart* chart, uint32_t mask) {
    int32_t count = 0;
    for (int32_t n = 1; n <= chart->curveCount; ++n)
        if (chart->slots[wrapCurveNumber(n)].options & mask) ++count;
    return count;
}

uint32_t convertCurveFlags(uint32_t f, int16_t markerBars) {
    bool preStep = false;
    bool hadRange = false;
    if (markerBars != 0 && (f & 0x10000)) {
        preStep = true;
        hadRange = (f & 0x10) != 0;
        // hadRange is read first because this clears 0x10, along with 0x4000 and 0x8000, before
        // the table sees them. With marker bars 0x10012 becomes 0x10002, maps to 0x22 and ends as
        // 0x862 once 0x800 and 0x40 are added.
        f &= ~0xC010u;
    }
    uint32_t r = 0;
    for (const FlagMapping& m : kFlagMappings)
        if (f & m.input) r |= m.output;
    // Tests output bits, so it has to follow the table: input 0x3 maps to 0x6 and becomes
    // 0x08000006. No table row yields 0x08000000 itself.
    if (!(r & 0x10) && (r & 0x02) && (r & 0x800C)) r |= 0x08000000;
    if (preStep) {
        r |= 0x800;
        if (hadRange) r |= 0x40;
    }
    return r;
}

// Returns 0 when the curve takes no commands; *current is then 0 and *mask is left as it was, so
// mask counts only after a 1.
int16_t getCurveCommandMask(Chart* chart, int16_t elementId, uint32_t* mask, uint32_t* current) {
    *current = 0;
    const ChartCurve* curve = getChartCurve(chart, elementId);
    // The element id less 21, and less a further 10000 where it is above that: id 11026 gives 1005
    // and so falls under the test for k > 1000.
    int32_t k = elementId - 21;
    if (k > 10000) k -= 10000;
    if (k > 1000 && has(curve, co::errorBars | co::fits)) return 0;
    // The shift binds tighter than the &, so the second part tests bit 0x800 of kindFlags, which
    // kKindsWithoutCommands does not contain.
    if ((chart->kindFlags & kKindsWithoutCommands) || (chart->kindFlags >> 8 & 0x08)) return 0;
    if (has(curve, co::rangeBarsSideBySide | co::rangeBars)) return 0;
    if (has(curve, co::rectBarOption) && getMarkerBars(curve) != 0) return 0;
    if (has(curve, co::barCurve) && has(curve, co::outlierBoxes)) return 0;

    *current = *mask = curve->options;
    *mask &= ~0x07u;
    // A stacked layout permits the stacked commands even for a curve whose own stacked bit is
    // clear.
    if (chart->layoutFlags & layoutflag::stacked) *mask |= co::stackedBars;
    // Bars with a box kind return here, before the low bits are put back, so line and staircase
    // commands are not offered for them.
    if (has(curve, co::barCurve) && has(curve, co::boxKinds)) {
        *mask |= 0x02C00000;
        return 1;
    }
    // A curve with one of the three gets the same group 0x207, whichever it shows now, which
    // brings back the low bits cleared above.
    if (has(curve, co::line | co::barCurve | co::staircase)) {
        *mask |= 0x207;
        const uint32_t byte2 = chart->kindFlags >> 16 & 0xFF;
        const uint32_t byte3 = chart->kindFlags >> 24 & 0xFF;
        // Stacking and certain chart kinds keep the two bits from being added. A curve that
        // already has one keeps it, because the mask started from its options, and so can still
        // switch it off.
        if (!(*mask & co::stackedBars) && !(byte3 & 0x02) && !(byte2 & 0x1C))
            *mask |= co::integrate | co::differentiate;
    }
    return 1;
}

void listCurveCommands(Chart* chart, int16_t elementId, DynArray* list) {
    namespace s = ids::analysis;
    uint32_t mask = 0;
    uint32_t current = 0;
    if (!getCurveCommandMask(chart, elementId, &mask, &current)) return;
    // The longest path below collects 14 ids, so the array has room to spare.
    int32_t offered[24];
    int n = 0;
    if (mask & co::boxKinds) {
        offered[n++] = s::kindHingeBoxes;
        offered[n++] = s::kindNotchedBoxes;
        offered[n++] = s::kindDotPlot;
    } else {
        const bool line = mask & co::line;
        const bool bar = mask & co::barCurve;
        const bool fill = mask & co::areaFill;
        const bool stacked = mask & co::stackedBars;
        // The mask can permit line and bar at once, so the current bits decide: a curve now drawn
        // as bars is not offered the stacked line, nor a line the stacked bars.
        const bool stackedLine = stacked && line && !(current & co::barCurve);
        const bool stackedBar = stacked && bar && !(current & co::line);
        if (chart->kindFlags & 0x01) {
            if (line) offered[n++] = s::commandBlockLine;
            if (line && fill) offered[n++] = s::commandBlockLineFilled;
            if (bar) offered[n++] = s::commandBlockBars;
            if (stackedLine) offered[n++] = s::commandStackedBlockLine;
            if (stackedBar) offered[n++] = s::commandStackedBlockBars;
        }
        if (line) offered[n++] = s::commandLine;
        if (line && fill) offered[n++] = s::commandLineFilled;
        if (bar) offered[n++] = s::commandBars;
        if (mask & co::staircase) offered[n++] = s::commandStaircase;
        if ((mask & co::staircase) && fill) offered[n++] = s::commandStaircaseFilled;
        if (stackedLine) offered[n++] = s::commandStackedLine;
        if (stackedBar) offered[n++] = s::commandStackedBars;
        if (mask & co::integrate)
            offered[n++] = (current & co::integrate) ? s::commandIntegrateOff : s::commandIntegrateOn;
        if (mask & co::differentiate)
            offered[n++] = (current & co::differentiate) ? s::commandDifferentiateOff : s::commandDifferentiateOn;
    }
    // A failed append ends the list early; the ids appended before it stay.
    for (int i = 0; i < n; ++i)
        if (!appendCommandId(list, offered[i])) return;
}

void applyCurveCommand(const Chart* chart, ChartCurve* curve, int32_t commandId) {
    namespace s = ids::analysis;
    uint32_t f = curve->options;
    // The box commands are recognised as one id range, so their ids must stay together between
    // these two ends. barCurve is set along with the box kind because getCurveCommandMask looks
    // for both.
    if (commandId >= static_cast<int32_t>(s::kindHingeBoxes) && commandId <= static_cast<int32_t>(s::kindDotPlot)) {
        f &= ~(0x07u | co::blockBars | co::boxKinds);
        f |= co::barCurve;
        if (commandId == static_cast<int32_t>(s::kindHingeBoxes)) f |= co::hingeBoxes;
        if (commandId == static_cast<int32_t>(s::kindNotchedBoxes)) f |= co::notchedBoxes;
        if (commandId == static_cast<int32_t>(s::kindDotPlot)) f |= co::dotPlot;
        curve->options = f;
        curve->options5 &= ~0x40u;
        return;
    }
    switch (commandId) {
        // The switches return at once, since the code below would clear the curve's line and bar
        // bits.
        case static_cast<int32_t>(s::commandIntegrateOn): curve->options |= co::integrate; return;
        case static_cast<int32_t>(s::commandIntegrateOff): curve->options &= ~co::integrate; return;
        case static_cast<int32_t>(s::commandDifferentiateOn): curve->options |= co::differentiate; return;
        case static_cast<int32_t>(s::commandDifferentiateOff): curve->options &= ~co::differentiate; return;
        default: break;
    }
    const int32_t c = commandCode(commandId);
    const auto is = [c](std::initializer_list<int32_t> codes) {
        for (int32_t code : codes)
            if (code == c) return true;
        return false;
    };
    // The representation is rebuilt from nothing. Code 0xAA ends with block bars, line and fill;
    // 0xAF ends with block bars, stacked bars and bar curve.
    f &= ~(co::line | co::barCurve | co::blockBars);
    if (is({0xA9, 0xAA, 0xAB, 0xAE, 0xAF})) f |= co::blockBars;
    if (is({0xA4, 0xA5, 0xA9, 0xAA})) {
        f |= co::lineCommand | co::line;
        f &= ~co::staircase;
    }
    if (is({0xA7, 0xA8}))
        f |= co::staircase;
    else
        f &= ~co::notStaircaseCommand;
    if (f & (co::line | co::staircase)) {
        if (is({0xA5, 0xA8, 0xAA})) {
            f |= co::areaFill;
            f &= ~co::unfilled;
        } else {
            f &= ~co::areaFill;
            f |= co::unfilled;
        }
    }
    if (is({0xA6, 0xAB})) {
        f |= co::barCurve;
        if (chart->templateCurve.options & co::sideBySideBars) f |= co::sideBySideBars;
    }
    // Cleared first, so that choosing a plain command takes a curve out of the stacked form.
    f &= ~co::stackedBars;
    if (is({0xAC, 0xAD, 0xAE, 0xAF})) f |= co::stackedBars;
    if (is({0xAC, 0xAE})) f |= co::lineCommand | co::line;
    if (is({0xAD, 0xAF})) f |= co::barCurve;
    // Must follow the bar branches: it needs the final barCurve bit and takes back the
    // side-by-side bit that the template curve may just have given.
    if (curve->xColumn > 0 && (f & co::barCurve)) {
        f &= ~co::sideBySideBars;
        f |= co::intervalBars;
    }
    curve->options = f;
    curve->options5 &= ~0x40u;
}
