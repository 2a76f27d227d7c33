// The set-up of each chart kind: remembered choices, the kind's panel, and
// the choices written into the chart.
#include "chart/model/kindsetup.h"

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartpreferences.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/columnclasses.h"
#include "chart/model/columntypecounts.h"
#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace {

// Global: the installed option panels (a seam's table).
const KindPanelOps* gPanels = nullptr;

constexpr uint32_t kCurveMark = 0x100000;
constexpr uint32_t kFreshCurveOptions = 0x300000;
constexpr uint32_t kTurned = 0x8000;
constexpr uint32_t kWalls = 0x2;
constexpr uint32_t kPercent = 0x4;
constexpr int16_t kAgainstAxes2021 = 0x200;
constexpr uint32_t kComputedOptions5 = 0x40 | 0x80000; // noted by a curve's computation
constexpr uint32_t kOutlinedSurfaceCells = 0x200000;   // options5: the cells drawn with their outlines

KindChoices initialChoices(int16_t kind) {
    KindChoices c{};
    c.kind = kind;
    c.subtype = 1;
    c.curveMark = 1;
    c.walls = 1;
    switch (kind) {
        case 4:
            c.subtype = 4;
            c.colourRamps = 1;
            c.firstAxisFlag = 1;
            break;
        case 5:
            c.tableForm = 3;
            c.tableValues[0] = 0.2;
            c.tableValues[1] = 0.2;
            c.tableSwitches[0] = 1;
            c.tableSwitches[2] = 1;
            c.tableSwitches[3] = 1;
            break;
        case 7: c.turned = 1; break;
        case 8: c.axes2021 = 1; break;
        case 10:
            c.layoutMode = 2;
            c.renderOption2 = 1;
            break;
        case 12: c.subtype = 2; break;
        case 13: c.subtype = 3; break;
        default: break;
    }
    return c;
}

constexpr int16_t kKindCount = 14; // kinds 1 to 13 by index
// Global: the remembered choices of every kind for the whole run (the
// panels edit them in place; the next chart of the kind starts from them).
KindChoices gChoices[kKindCount] = {};
// Global: set once the table above holds its starting values.
bool gChoicesReady = false;

void ensureChoices() {
    if (gChoicesReady) return;
    for (int16_t k = 1; k < kKindCount; ++k) gChoices[k] = initialChoices(k);
    gChoicesReady = true;
}

int16_t flagOf(uint32_t word, uint32_t bit) { return (word & bit) ? 1 : 0; }
void setBit(uint32_t& word, uint32_t bit, int16_t on) {
    if (on)
        word |= bit;
    else
        word &= ~bit;
}
void setBit16(int16_t& word, int16_t bit, int16_t on) {
    if (on)
        word = static_cast<int16_t>(word | bit);
    else
        word = static_cast<int16_t>(word & ~bit);
}

const char* resourceOf(int16_t kind) {
    switch (kind) {
        case 1:
        case 11:
        case 12: return "RSCLINE";
        case 2: return "RSCBALK";
        case 3: return "RSCTORT";
        case 4: return "RSCFLAEC";
        case 5: return "RSCTAB";
        case 6: return "RSCSPTYP";
        case 7: return "RSCPROF";
        case 8: return "RSC3DLIN";
        case 10: return "RSCPOLAR";
        case 13: return "RSCNOBJ";
        default: return nullptr;
    }
}

int16_t runPanel(int16_t kind, Chart* chart, QplWindow* table, int16_t creating, int16_t* word, char* path) {
    if (!gPanels || !gPanels->runKindPanel) return 0;
    KindPanelRequest request{kind, resourceOf(kind), chart,    &chart->owner, table,
                             word, &gChoices[kind],  creating, path};
    return gPanels->runKindPanel(&request) ? 1 : 0;
}

// The kind and subtype of the chart a set-up edits, as the panel found them.
struct KindBefore {
    int16_t kind;
    int16_t subtype;
};

// Steps 5 and 6 of every set-up once the choices are written. A chart that
// keeps its kind and subtype gets back the flags of its kind at once: the
// derivation then finds it as it was computed and leaves its curves' options
// alone (a panel's OK without a change gave every curve its kind's default
// options again, undoing what the user had set for them). A choice that
// changes the kind flags (the line chart's kind flag, the area's grid and
// surface flags) still derives them afresh.
int16_t finishSetup(Chart* chart, int16_t creating, const KindBefore& was) {
    if (creating) return 1;
    if (chart->kind == was.kind && chart->subtype == was.subtype) {
        if (chart->kind == 4) chart->kindFlags &= ~(0x1u | 0x200000u);
        chart->kindFlags |= kindFlagsOf(chart->kind, chart->subtype);
    }
    if (!deriveKindFlags(chart)) return 0;
    ColumnTypeCounts counts{};
    return checkChartColumnsFor(chart, &counts);
}

// Loads the switches that every edit of kinds 1, 2, 6, 7 and 11 takes from
// the chart.
void loadTurnedAndWalls(KindChoices& c, const Chart* chart) {
    c.turned = flagOf(chart->stateFlags, kTurned);
    c.walls = flagOf(chart->stateFlags, kWalls);
}

// A rose chart counts its directions as axial data (each also for the
// opposite direction) when it is the axial rose, as plain directions when it
// is the rose of directions; the renderer reads the switch from the field
// that a pie keeps its total angle in.
constexpr int16_t kSpecialKind = 6, kAxialRose = 10, kRoseOfDirections = 12;
void setRoseData(Chart* chart) {
    if (chart->kind != kSpecialKind) return;
    if (chart->subtype == kAxialRose) chart->sectorOption = 1;
    if (chart->subtype == kRoseOfDirections) chart->sectorOption = 0;
}

// The kinds whose choices are a subset of subtype, curve mark, percent,
// turned, walls and the line chart's kind flag.
struct SimpleKind {
    int16_t kind;
    bool curveMark;
    bool percent;
    bool turned;
    bool walls;
    bool lineKindFlag;
    bool markAlways;
};
constexpr SimpleKind kSimpleKinds[] = {
    {1, true, true, true, true, true, false},     {2, false, true, true, true, false, false},
    {3, false, true, false, false, false, false}, {6, false, false, true, true, false, false},
    {7, true, false, true, true, false, false},   {11, false, false, true, true, false, false},
    {12, false, true, false, true, false, true},
};

// A rose draws its sectors outlined once it has been drawn (its renderer
// takes the fill off that its kind's rule gives), unless the user fills
// them: the rose given its own kind again, as the panel's OK without a
// change does, keeps the sectors as they were drawn.
constexpr uint32_t kRoseSectorsFilled = 0x200; // ChartCurve::options
bool isRose(int16_t kind, int16_t subtype) {
    return kind == kSpecialKind && (subtype == kAxialRose || subtype == kRoseOfDirections);
}

int16_t setupSimple(const SimpleKind& s, Chart* chart, QplWindow* table, int16_t creating, int16_t* word,
                    const KindBefore& was) {
    KindChoices& c = gChoices[s.kind];
    const int16_t kindBefore = chart->kind, subtypeBefore = chart->subtype;
    const uint32_t templateFill = chart->templateCurve.options & kRoseSectorsFilled;
    const uint32_t sectorFill = chart->slots[1].options & kRoseSectorsFilled;
    chart->kindFlags = 0;
    if (creating) {
        resetCurveOptions(chart);
    } else {
        if (chart->kind == s.kind) {
            c.subtype = chart->subtype;
            if (s.curveMark) c.curveMark = flagOf(chart->templateCurve.options5, kCurveMark);
            if (s.percent) c.percent = flagOf(chart->stateFlags, kPercent);
            if (s.walls) c.walls = flagOf(chart->stateFlags, kWalls);
            if (s.turned) c.turned = flagOf(chart->stateFlags, kTurned);
            if (s.lineKindFlag) c.lineKindFlag = flagOf(chart->previousKindFlags, 0x20000);
        }
        if (s.turned) loadTurnedAndWalls(c, chart);
    }
    if (!runPanel(s.kind, chart, table, creating, word, nullptr)) return 0;
    chart->kind = s.kind;
    chart->subtype = c.subtype;
    if (s.curveMark) setCurveMark(chart, c.curveMark);
    if (s.markAlways) setCurveMark(chart, 1);
    if (s.percent) setBit(chart->stateFlags, kPercent, c.percent);
    if (s.turned) setBit(chart->stateFlags, kTurned, c.turned);
    if (s.walls) setBit(chart->stateFlags, kWalls, c.walls);
    if (s.lineKindFlag) setBit(chart->kindFlags, 0x20000, c.lineKindFlag);
    setRoseData(chart);
    const int16_t done = finishSetup(chart, creating, was);
    if (done == 1 && !creating && isRose(kindBefore, subtypeBefore) && chart->kind == kindBefore &&
        chart->subtype == subtypeBefore) {
        chart->templateCurve.options = (chart->templateCurve.options & ~kRoseSectorsFilled) | templateFill;
        chart->slots[1].options = (chart->slots[1].options & ~kRoseSectorsFilled) | sectorFill;
    }
    return done;
}

int16_t setup3DLine(Chart* chart, QplWindow* table, int16_t creating, int16_t* word, const KindBefore& was) {
    KindChoices& c = gChoices[8];
    chart->kindFlags = 0;
    if (creating) {
        resetCurveOptions(chart);
    } else if (chart->kind == 8 || (chart->kind == 4 && chart->subtype > 4)) {
        c.kind = chart->kind;
        c.subtype = chart->subtype;
        c.axes2021 = (chart->layoutMode & kAgainstAxes2021) ? 1 : 0;
        c.curveMark = flagOf(chart->templateCurve.options5, kCurveMark);
        c.walls = flagOf(chart->stateFlags, kWalls);
    }
    if (!runPanel(8, chart, table, creating, word, nullptr)) return 0;
    chart->kind = c.kind == 4 ? 4 : 8;
    chart->subtype = c.subtype;
    setBit16(chart->layoutMode, kAgainstAxes2021, c.axes2021);
    setCurveMark(chart, c.curveMark);
    setBit(chart->stateFlags, kWalls, c.walls);
    return finishSetup(chart, creating, was);
}

int16_t setupPolar(Chart* chart, QplWindow* table, int16_t creating, int16_t* word, const KindBefore& was) {
    KindChoices& c = gChoices[10];
    chart->kindFlags = 0;
    if (creating) {
        resetCurveOptions(chart);
    } else if (chart->kind == 10) {
        const bool high = chart->subtype >= 11 && chart->subtype <= 20;
        c.plusTen = high ? 1 : 0;
        c.subtype = static_cast<int16_t>(high ? chart->subtype - 10 : chart->subtype);
        c.layoutMode = chart->layoutMode;
        c.renderOption = chart->renderOption;
        c.renderOption2 = chart->renderOption2;
        c.curveMark = flagOf(chart->templateCurve.options5, kCurveMark);
    }
    if (!runPanel(10, chart, table, creating, word, nullptr)) return 0;
    chart->kind = 10;
    chart->subtype = static_cast<int16_t>(c.plusTen ? c.subtype + 10 : c.subtype);
    chart->layoutMode = c.layoutMode;
    chart->renderOption = c.renderOption;
    chart->renderOption2 = c.renderOption2;
    setCurveMark(chart, c.curveMark);
    return finishSetup(chart, creating, was);
}

int16_t setupArea(Chart* chart, QplWindow* table, int16_t creating, int16_t* word, const KindBefore& was) {
    KindChoices& c = gChoices[4];
    chart->kindFlags = 0;
    ChartCurve& t = chart->templateCurve;
    if (creating) {
        resetCurveOptions(chart);
        chart->stateFlags |= 0x20;
    } else {
        if (chart->kind == 4) {
            c.subtype = chart->subtype;
            c.colourRamps = flagOf(chart->stateFlags, 0x20000);
            c.walls = flagOf(chart->stateFlags, kWalls);
            c.surfaceOption = flagOf(t.options5, 0x2000000);
            c.surfaceState = flagOf(chart->stateFlags, 0x40000);
            c.firstAxisFlag = flagOf(chart->axes[0].flags, 0x1);
            c.kindFlagGrid = flagOf(chart->previousKindFlags, 0x8000000);
            c.kindFlagSurface = flagOf(chart->previousKindFlags, 0x10000000);
        }
        c.percent = flagOf(chart->stateFlags, kPercent);
        c.contourLines = flagOf(t.options5, 0x10);
    }
    if (chart->layoutMode & kAgainstAxes2021) c.axes2021 = 1;
    c.contourShown = (creating || (t.options5 & 0x20) || (chart->stateFlags & 0x2000)) ? 1 : 0;
    c.axisChoiceShown = c.contourShown ? 0 : 1;
    c.regridRequested = 0;
    if (!runPanel(4, chart, table, creating, word, nullptr)) return 0;

    if (c.regridRequested) {
        chart->stateFlags &= ~0x2000u;
        chart->stateFlags |= 0x100u | 0x80000u | 0x100000u | 0x80000000u;
        freeValueMatrix(&chart->valueMatrix, 0);
        chart->valueMatrix.rows = 0;
        chart->valueMatrix.columns = 0;
    } else {
        chart->stateFlags &= ~0x80000000u;
    }
    setBit(chart->kindFlags, 0x8000000, c.kindFlagGrid);
    setBit(chart->kindFlags, 0x10000000, c.kindFlagSurface);
    setBit(chart->stateFlags, kWalls, c.walls);
    setBit(chart->stateFlags, kPercent, c.percent);
    setBit16(chart->layoutMode, kAgainstAxes2021, c.axes2021);
    if (c.contourShown) setBit(t.options5, 0x10, c.contourLines);
    chart->kind = 4;
    chart->subtype = c.subtype;
    setBit(chart->stateFlags, 0x1, c.subtype != 1 && c.subtype != 3);
    // The surfaces "with lines" draw every cell with its outline, the plain
    // ones fill them alone. A chart that keeps its kind and subtype keeps
    // the outlines it has (a stored chart, or one whose lines the user
    // set apart from the panel).
    const bool surfaceWithLines = c.subtype == 2 || c.subtype == 4;
    if (c.subtype >= 1 && c.subtype <= 4 && (creating || was.kind != 4 || was.subtype != c.subtype))
        setBit(t.options5, kOutlinedSurfaceCells, surfaceWithLines ? 1 : 0);
    setBit(chart->stateFlags, 0x20000, c.colourRamps);
    t.options5 |= kCurveMark;
    setBit(t.options5, 0x2000000, c.surfaceOption);
    setBit(chart->stateFlags, 0x40000, c.surfaceState);
    if (c.axisChoiceShown) setBit(chart->axes[0].flags, 0x1, c.firstAxisFlag);
    // The slots take the template's options but keep what their last
    // computation noted in them (drawn, and its legend entry), which the
    // derivation drops itself when the kind changes.
    for (ChartCurve& slot : chart->slots)
        slot.options5 = (t.options5 & ~kComputedOptions5) | (slot.options5 & kComputedOptions5);
    return finishSetup(chart, creating, was);
}

constexpr int32_t kTableSwitchBits[5] = {0x1, 0x8, 0x10, 0x20, 0x20000};

int16_t setupTable(Chart* chart, QplWindow* table, int16_t creating, int16_t* word, const KindBefore& was) {
    KindChoices& c = gChoices[5];
    TableChartLayout& layout = chart->tableLayout;
    if (creating) {
        chart->kindFlags = 0;
        resetCurveOptions(chart);
    } else if (chart->kind == 5) {
        c.tableForm = static_cast<int16_t>(chart->subtype - 1);
        c.tableValues[0] = layout.values[0];
        c.tableValues[1] = layout.values[1];
        for (int i = 0; i < 5; ++i) c.tableSwitches[i] = (layout.flags & kTableSwitchBits[i]) ? 1 : 0;
    }
    if (!runPanel(5, chart, table, creating, word, nullptr)) return 0;
    layout.values[0] = c.tableValues[0];
    layout.values[1] = c.tableValues[1];
    layout.flags &= ~(0x3F | 0x20000);
    if (c.tableForm == 2 || c.tableForm == 3) layout.flags |= 0x2;
    if (c.tableForm == 1 || c.tableForm == 3) layout.flags |= 0x4;
    for (int i = 0; i < 5; ++i)
        if (c.tableSwitches[i]) layout.flags |= kTableSwitchBits[i];
    chart->kind = 5;
    chart->subtype = static_cast<int16_t>(c.tableForm + 1);
    return finishSetup(chart, creating, was);
}

int16_t setupObject(Chart* chart, QplWindow* table, int16_t creating, int16_t* word, char* path,
                    const KindBefore& was) {
    KindChoices& c = gChoices[13];
    chart->kindFlags = 0;
    c.subtypeOffered = 0;
    if (creating) {
        resetCurveOptions(chart);
        chart->stateFlags |= 0x20 | 0x40;
        c.subtypeOffered = 1;
    } else if (chart->kind == 13) {
        c.subtype = chart->subtype;
        c.subtypeOffered = 1;
    }
    showMessage(ids::analysis::objectChartInfo, 0);
    if (!runPanel(13, chart, table, creating, word, path)) return 0;
    chart->kind = 13;
    if (c.subtypeOffered && c.subtype >= 1 && c.subtype <= 6) chart->subtype = c.subtype;
    return finishSetup(chart, creating, was);
}

} // namespace

void setKindPanelOps(const KindPanelOps* ops) { gPanels = ops; }
const KindPanelOps* getKindPanelOps() { return gPanels; }

void resetCurveOptions(Chart* chart) {
    chart->templateCurve.options5 = kFreshCurveOptions;
    for (ChartCurve& slot : chart->slots) slot.options5 = kFreshCurveOptions;
}

void setCurveMark(Chart* chart, int16_t on) {
    setBit(chart->templateCurve.options5, kCurveMark, on);
    for (ChartCurve& slot : chart->slots) setBit(slot.options5, kCurveMark, on);
}

KindChoices* kindChoices(int16_t kind) {
    ensureChoices();
    if (!resourceOf(kind)) return nullptr;
    return &gChoices[kind];
}

void resetKindChoices() {
    gChoicesReady = false;
    ensureChoices();
}

namespace {

int16_t setupKind(int16_t kind, Chart* chart, QplWindow* table, int16_t creating, int16_t* dataSetWord,
                  char* objectPath) {
    const KindBefore was{chart->kind, chart->subtype};
    for (const SimpleKind& s : kSimpleKinds)
        if (s.kind == kind) return setupSimple(s, chart, table, creating, dataSetWord, was);
    switch (kind) {
        case 4: return setupArea(chart, table, creating, dataSetWord, was);
        case 5: return setupTable(chart, table, creating, dataSetWord, was);
        case 8: return setup3DLine(chart, table, creating, dataSetWord, was);
        case 10: return setupPolar(chart, table, creating, dataSetWord, was);
        case 13: return setupObject(chart, table, creating, dataSetWord, objectPath, was);
        default: return -1;
    }
}

// The charts whose curves are the rows of their data, named by the rows: the
// line chart whose columns stand along its X axis as categories, and the pie
// (a sector a row).
constexpr int16_t kLineKind = 1, kRowCurves = 5, kPieKind = 3;
// The legend text size a pie gives itself.
constexpr int32_t kPieLegendSize = 14000;
// The bit of the legend's flag word that each computation sets from the
// kind's traits.
constexpr int32_t kLegendKindBit = 0x100000;
bool curvesAreRows(const Chart* chart) {
    return (chart->kind == kLineKind && chart->subtype == kRowCurves) || chart->kind == kPieKind;
}

// A sector's distance from the centre of a flat pie is kept where the other
// kinds keep the X range of a curve, which their computation sets: a chart
// that becomes a pie starts with every sector at the centre.
void centreTheSectors(Chart* chart) {
    for (ChartCurve& slot : chart->slots) slot.shapeValues[11] = 0.0;
}

} // namespace

int16_t setupChartKind(int16_t kind, Chart* chart, QplWindow* table, int16_t creating, int16_t* dataSetWord,
                       char* objectPath) {
    ensureChoices();
    const bool rowsBefore = curvesAreRows(chart);
    const bool classesBefore = drawsColumnsAsCategories(chart);
    const int16_t kindBefore = chart->kind;
    const int16_t result = setupKind(kind, chart, table, creating, dataSetWord, objectPath);
    if (result == 1 && !creating && chart->kind == kPieKind && kindBefore != kPieKind) centreTheSectors(chart);
    // A chart given a kind whose classes are the columns has those of its
    // value columns, as a new chart of the kind of those columns has: its
    // X column (and any other of another role) is no class, and no value
    // column is left off the category axis for it.
    if (result == 1 && !creating && !classesBefore && drawsColumnsAsCategories(chart)) putValueColumnsFirst(chart);
    // A pie sets its legend's text size for itself (its labels stand in
    // columns beside it); a chart that stops being a pie has the legend
    // text of a new chart again, unless the user gave it another size. The
    // pie keeps its labels' switches in the legend's flag word, which mean
    // nothing to another kind (its legend stood in one row, far to the
    // right, without keys): the chart has a new chart's legend again. The
    // bit the computation sets for the kind stays.
    if (result == 1 && !creating && kindBefore == kPieKind && chart->kind != kPieKind) {
        if (chart->legendStyle.charStyle.size == kPieLegendSize)
            chart->legendStyle.charStyle.size = chartPreferences.textSize;
        int32_t& flags = chart->valueBoxes[0].value1;
        flags = (kNewLegendFlags & ~kLegendKindBit) | (flags & kLegendKindBit);
    }
    // A chart whose curves turn from its columns to its rows or back has
    // other curves along another X axis: its next computation names the
    // curves and scales the X axis afresh, as for a new chart.
    if (result == 1 && !creating && curvesAreRows(chart) != rowsBefore)
        chart->stateFlags |= chartstate::rescaleX | chartstate::namesFromColumns;
    return result;
}
