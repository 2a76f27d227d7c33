// The flags and option words that follow from a chart's kind and subtype,
// derived before each computation.
#include <cstdlib>

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartkindname.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/chartstate.h"
#include "chart/model/labelformat.h"
#include "framework/base/memory.h"

namespace {

// One row of the kind rules: what a kind and subtype give the chart.
// Subtype 0 stands for every subtype the kind does not list.
struct KindRule {
    int16_t kind;
    int16_t subtype;
    uint32_t kindFlags; // gained
    uint32_t stateFlags;
    uint32_t options;  // the template's option word
    uint32_t options5; // gained by the template
};

// clang-format off
constexpr KindRule kKindRules[] = {
    {1, 0, 0x8000, 0, 0, 0x200},
    {1, 1, 0x8000, 0, 0x108D01, 0x200},
    {1, 2, 0x8000, 0, 0x100601, 0x200},
    {1, 3, 0x8000, 0, 0x100209, 0x200},
    {1, 4, 0x8000, 0, 0x100D01, 0x200},
    // Lines by rows: the lines of subtype 1, each a row of the table.
    {1, 5, 0x8000, 0, 0x108D01, 0x200},
    {1, 6, 0x8000, 0, 0x8D01, 0x200},
    {1, 7, 0x8000, 0, 0x100221, 0x200},
    {1, 8, 0x8000, 0, 0x208500, 0x200},
    {1, 9, 0x8000, 0, 0x200600, 0x200},
    {1, 10, 0x8000, 0, 0x108111, 0x200},
    {1, 18, 0x8000, 0, 0x200402, 0x200},
    {1, 19, 0x8000, 0, 0x200602, 0x200},
    {1, 28, 0x8000, 0, 0x200008, 0x200},
    {1, 29, 0x8000, 0, 0x200208, 0x200},
    {1, 38, 0x8000, 0, 0x20000A, 0x200},
    {1, 39, 0x8000, 0, 0x20020A, 0x200},
    {2, 0, 0x10000, 0, 0, 0x100},
    {2, 1, 0x10000, 0x10000, 0x584, 0x100},
    {2, 2, 0x10000, 0x410000, 0x584, 0x100},
    {2, 3, 0x10000, 0x10000, 0x30C, 0x100},
    {2, 4, 0x10000, 0x10000, 0x584, 0x100},
    {2, 5, 0x10001, 0x10000, 0x1184, 0x100},
    {2, 6, 0x10001, 0x410000, 0x1184, 0x100},
    {2, 7, 0x10001, 0x10000, 0x130C, 0x100},
    {2, 8, 0x10001, 0x10000, 0x1104, 0x100},
    {2, 9, 0x10000, 0x10000, 0x114, 0x100},
    {2, 10, 0x10001, 0x10000, 0x1114, 0x100},
    {2, 11, 0x10000, 0, 0x124, 0x100},
    {2, 12, 0x10001, 0x10000, 0x1124, 0x100},
    {2, 13, 0x10000, 0, 0x144, 0x100},
    {2, 14, 0x10000, 0, 0x34C, 0x100},
    {2, 15, 0x10001, 0, 0x1144, 0x100},
    {2, 16, 0x10001, 0, 0x134C, 0x100},
    {3, 0, 0x2, 0, 0, 0x2000},
    {3, 3, 0x3, 0, 0x1000, 0x2000},
    {3, 6, 0x3, 0, 0x1000, 0x2000},
    {4, 0, 0, 0, 0, 0},
    {4, 1, 0x5, 0, 0x1000, 0},
    {4, 2, 0x5, 0, 0x1000, 0},
    {4, 3, 0x5, 0, 0x1000, 0},
    {4, 4, 0x5, 0, 0x1000, 0},
    {4, 5, 0x1001, 0, 0x8100, 0x10000},
    {4, 6, 0x1001, 0, 0xC100, 0x10000},
    {4, 7, 0x1001, 0, 0x8500, 0x10000},
    {4, 8, 0x1001, 0, 0xC500, 0x10000},
    {4, 9, 0x9, 0, 0x200, 0x20000},
    {4, 10, 0x9, 0, 0x100000, 0x20000},
    {4, 11, 0x8, 0, 0x200, 0x20000},
    {4, 12, 0x8, 0, 0x100000, 0x20000},
    {4, 13, 0x200008, 0, 0x200, 0x420000},
    {4, 14, 0x200008, 0, 0x8200, 0x420000},
    {4, 15, 0xA00008, 0, 0x200, 0x20000},
    {4, 16, 0x600008, 0, 0x200, 0x20000},
    {5, 0, 0x200, 0, 0, 0},
    {6, 0, 0, 0, 0, 0},
    {6, 1, 0x80, 0, 0x108100, 0x800},
    {6, 2, 0x80, 0, 0x100200, 0x800},
    {6, 3, 0x100, 0, 0x100100, 0x801000},
    {6, 4, 0x10000, 0x10000, 0x400004, 0x100},
    {6, 5, 0x10000, 0x10000, 0x1000004, 0x100},
    {6, 6, 0x10000, 0x10000, 0x2000004, 0x100},
    {6, 7, 0x10, 0, 0x2000, 0x8000},
    {6, 8, 0x10, 0, 0x8000, 0x8000},
    {6, 9, 0x20, 0, 0x100, 0},
    {6, 10, 0x40, 0x10000, 0x200, 0x4000},
    {6, 11, 0x10000, 0x10000, 0x800004, 0x100},
    {6, 12, 0x40, 0x10000, 0x200, 0x4000},
    {6, 13, 0x40400, 0, 0x100001, 0x200},
    {6, 14, 0x108000, 0, 0x100001, 0x200},
    {6, 15, 0x88000, 0, 0x100001, 0x200},
    {6, 16, 0x2008000, 0, 0x100001, 0x200},
    {7, 0, 0x400, 0, 0, 0x200},
    {7, 1, 0x400, 0, 0x108D01, 0x200},
    {7, 2, 0x400, 0, 0x108C01, 0x200},
    {7, 3, 0x400, 0, 0x100601, 0x200},
    {7, 4, 0x400, 0, 0x208500, 0x200},
    {7, 5, 0x400, 0, 0x200600, 0x200},
    {7, 14, 0x400, 0, 0x200402, 0x200},
    {7, 15, 0x400, 0, 0x200602, 0x200},
    {8, 0, 0x8001, 0, 0, 0x200},
    {8, 1, 0x8001, 0, 0x108D01, 0x200},
    {8, 2, 0x8001, 0, 0x100601, 0x200},
    {8, 8, 0x8001, 0, 0x101001, 0x200},
    {8, 9, 0x8001, 0, 0x200600, 0x200},
    {8, 18, 0x8001, 0, 0x200402, 0x200},
    {8, 19, 0x8001, 0, 0x200602, 0x200},
    {10, 0, 0x800, 0, 0, 0x200},
    {10, 1, 0x800, 0, 0x108501, 0x200},
    {10, 2, 0x800, 0, 0x2401, 0x200},
    {10, 3, 0x800, 0, 0x100501, 0x200},
    {10, 11, 0x800, 0, 0x108701, 0x200},
    // The arrows from the centre with the circles and rays asked for (the
    // panel keeps the grid box of the lines, greyed, for the arrows).
    {10, 12, 0x800, 0, 0x2601, 0x200},
    {10, 13, 0x800, 0, 0x100701, 0x200},
    {11, 0, 0x8000, 0, 0, 0},
    {11, 1, 0xA000, 0, 0, 0},
    {11, 2, 0xC000, 0, 0, 0},
    {11, 3, 0xA001, 0, 0x1000, 0},
    {11, 4, 0xC001, 0, 0x1000, 0},
    {12, 0, 0x8001, 0, 0, 0x400},
    {12, 1, 0x8001, 0, 0x101209, 0x400},
    {12, 2, 0x8001, 0, 0x101001, 0x400},
    {12, 3, 0x8001, 0, 0x101201, 0x400},
    {13, 0, 0x1000000, 0, 0, 0x8000000},
    {13, 1, 0x1000000, 0, 0x100000, 0x8000000},
    {13, 2, 0x1000000, 0, 0x108000, 0x8000000},
    {13, 3, 0x1000000, 0, 0x200, 0x8000000},
    {13, 5, 0x1000000, 0, 0x200000, 0x8000000},
    {13, 6, 0x1000000, 0, 0x2, 0x8000000},
};
// clang-format on

constexpr uint32_t kTextTable = 0x200;                // kindFlags
constexpr uint32_t kFileObjectKind = 0x1000000;       // kindFlags: keeps curveMode
constexpr uint32_t kDroppedOptions5 = 0x40 | 0x80000; // options5 of every curve
constexpr uint32_t kKindOptions5 = 0x0803FF00;        // the template's options5 the rules set
constexpr uint32_t kCellMapKind = 0x200000;           // kindFlags
constexpr uint32_t kSizedCells = 0x400000;            // options5 of a cell map
constexpr uint32_t kRowsAgainstNumbers = 0x10000;     // stateFlags
constexpr uint32_t kLabelBarBit = 0x40000000;         // options5 of slots 1 to 32
constexpr uint32_t kCarriedKinds = 0x100 | 0x200;     // options5
constexpr uint32_t kNoCarry = 0x1000;                 // options
constexpr uint32_t kCarriedOptions = 0x080C0000;      // options2
constexpr uint32_t kCarriedBits = 0x40000 | 0x80000 | 0x8000000;
constexpr uint32_t kFilterInUse = 0x0F; // filterFlags
// Polar charts (kind 10): the template's bit 0x200 asks for the grid of
// circles and rays; on a curve the same bit fills it, clamped to the outer
// circle. The areas of the polar panel (subtypes 3 and 13) fill their
// curves, its lines (1 and 11) and arrows (2 and 12) do not, with the grid
// or without it.
constexpr int16_t kPolarKind = 10;
constexpr uint32_t kPolarFill = 0x200;

// The option word of the curves of a kind and subtype: the template's,
// but for the lines and areas of a polar chart.
uint32_t curveOptionsOf(const Chart* chart, uint32_t templateOptions) {
    if (chart->kind != kPolarKind) return templateOptions;
    switch (chart->subtype) {
        case 1:
        case 2:
        case 11:
        case 12: return templateOptions & ~kPolarFill;
        case 3:
        case 13: return templateOptions | kPolarFill;
        default: return templateOptions;
    }
}

// The row of the kind and subtype: the subtype's own, else the kind's
// "other" row; null for kinds without rules (9 and any outside 1..13).
const KindRule* findKindRule(int16_t kind, int16_t subtype) {
    const KindRule* other = nullptr;
    for (const KindRule& rule : kKindRules) {
        if (rule.kind != kind) continue;
        if (rule.subtype == subtype && subtype != 0) return &rule;
        if (rule.subtype == 0) other = &rule;
    }
    return other;
}

ChartCurve* curveObject(Chart* chart, int i) { return i < 0 ? &chart->templateCurve : &chart->slots[i]; }

// Whether a curve keeps the fit and filter bits of its last computation.
bool carriesOver(const ChartCurve& c) {
    return (c.options5 & kCarriedKinds) && !(c.options & kNoCarry) && (c.options2 & kCarriedOptions);
}

void dropFilterAndFit(ChartCurve* c) {
    c->filterFlags &= ~kFilterInUse;
    freeMem(c->filter);
    c->filter = nullptr;
    c->hasFit = 0;
    freeMem(c->fit);
    c->fit = nullptr;
}

// The carry-over test of one curve; `curveMode` is what a carrying curve
// gets (its own for the template).
void carryOrDrop(Chart* chart, ChartCurve* c, int16_t curveMode) {
    if (carriesOver(*c)) {
        c->options |= c->options2 & kCarriedBits;
        c->curveMode = curveMode;
        return;
    }
    dropFilterAndFit(c);
    if (!(chart->kindFlags & kFileObjectKind)) c->curveMode = 0;
}

// Empties the work extents and the emission state a computation starts from.
void resetWork(Chart* chart) {
    chart->curveCount = 32;
    chart->currentAttributes = nullptr;
    chart->currentAttributeData = nullptr;
    chart->level = 0;
    chart->drawFlags = 0;
    resetExtent3D(&chart->plotExtent);
    resetExtent3D(&chart->outputExtent);
    resetExtent3D(&chart->legendExtent);
    resetExtent3D(&chart->textExtent);
    for (ChartAxis& axis : chart->axes) {
        resetExtent3D(&axis.itemExtent);
        resetExtent3D(&axis.axisExtent);
    }
    chart->templateCurve.legendSymbolWord = 0;
    for (int i = 1; i < kChartSlotCount; ++i) {
        ChartCurve& slot = chart->slots[i];
        slot.legendSymbolWord = 0;
        slot.labelCountdown = 1;
        slot.options5 &= ~kLabelBarBit;
    }
}

} // namespace

uint32_t kindFlagsOf(int16_t kind, int16_t subtype) {
    const KindRule* rule = findKindRule(kind, subtype);
    return rule ? rule->kindFlags : 0;
}

int16_t lastRuledSubtype(int16_t kind) {
    int16_t last = 0;
    for (const KindRule& rule : kKindRules)
        if (rule.kind == kind && rule.subtype > last) last = rule.subtype;
    return last;
}

namespace {

void applyKindRule(Chart* chart) {
    ChartCurve& t = chart->templateCurve;
    if (chart->kind == 4) chart->kindFlags &= ~(0x1u | 0x200000u);
    const KindRule* rule = findKindRule(chart->kind, chart->subtype);
    if (!rule) return;
    t.options5 &= ~kKindOptions5;
    // A cell map's rule decides whether its cells are sized by value.
    if (rule->kindFlags & kCellMapKind) t.options5 &= ~kSizedCells;
    chart->kindFlags |= rule->kindFlags;
    chart->stateFlags |= rule->stateFlags;
    t.options = rule->options;
    t.options5 |= rule->options5;
}

} // namespace

int16_t deriveKindFlags(Chart* chart) {
    // The formula language's random functions start from a fresh seed
    // (its generator takes the complement of a fresh value itself).
    reseedChartRandom();
    resetWork(chart);
    if (chart->kindFlags == chart->previousKindFlags && chart->subtype == chart->previousSubtype) return 1;
    if (chart->kindFlags & kTextTable) return 1;

    for (int i = -1; i < kChartSlotCount; ++i) {
        ChartCurve* c = curveObject(chart, i);
        c->options = 0;
        c->options3 = 0;
        c->options5 &= ~kDroppedOptions5;
    }
    chart->stateFlags &= ~kRowsAgainstNumbers;
    applyKindRule(chart);

    deriveStateFlags(chart);
    if (!setDefaultChartName(chart)) return 0;

    ChartCurve& t = chart->templateCurve;
    carryOrDrop(chart, &t, t.curveMode);
    for (ChartCurve& slot : chart->slots) {
        slot.options5 = t.options5;
        slot.filterFlags = t.filterFlags;
        slot.options6 = t.options6;
        slot.shapeValues[2] = t.shapeValues[2];
        slot.shapeValues[3] = t.shapeValues[3];
        slot.options = curveOptionsOf(chart, t.options);
        slot.options3 = t.options3;
        copyTextStyle(&slot.valueLabels, &t.valueLabels);
        slot.labelOffset = t.labelOffset;
        carryOrDrop(chart, &slot, t.curveMode);
    }
    return 1;
}
