#include "chart/render/categorybars.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/layout/barshapes.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/barlabels.h"
#include "chart/render/labelregistry.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numfunc.h"

using namespace baroption;

BarArrays::~BarArrays() {
    freeMem(x);
    freeMem(cells);
}

namespace {

constexpr int kChainLimit = 21; // the longest chain of linked axes
constexpr uint32_t kTurnedLayout = 0x8000;

bool isValid(double v) { return v < kMissingValue; }

void setError(Chart* chart) { chart->stateFlags |= chartstate::error; }

double cellOf(const Chart* chart, int32_t row, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    if (column < 1 || column > s.columns || !s.cells) return kMissingValue;
    const double v = s.cells[row][column];
    return std::isnan(v) ? kMissingValue : v;
}

uint32_t kindBit(int16_t kind) {
    switch (kind) {
        case 1: return stackedBars;
        case 2: return sideBySideBars;
        case 3: return rangeBarsSideBySide;
        case 4: return rangeBars;
        default: return 0;
    }
}

bool isRangeKind(int16_t kind) { return kind == 3 || kind == 4; }

ChartAxis* yAxisOf(Chart* chart, const ChartCurve* curve) {
    if (curve->yAxis < 1 || curve->yAxis > kChartAxisCount) return nullptr;
    return &chart->axes[curve->yAxis - 1];
}

bool isInAxisRange(const ChartAxis* axis, double v) {
    return isValid(v) && v >= std::min(axis->minimum, axis->maximum) && v <= std::max(axis->minimum, axis->maximum);
}

// A curve of the pass: shown, drawn as bars and of the kind.
bool takesPart(const ChartCurve& c, int16_t kind) {
    return !(c.options & curveHidden) && (c.options & barCurve) && (c.options & kindBit(kind));
}
// A curve that holds a column of the pass's arrays (hidden ones too).
bool holdsColumn(const ChartCurve& c, int16_t kind) { return (c.options & barCurve) && (c.options & kindBit(kind)); }

const char* rowNameOf(const Chart* chart, int32_t row) {
    const ChartDataStore& s = chart->dataStore;
    if (!s.rowNames || row < 0 || row > s.rows || !s.rowNames[row]) return "";
    return s.rowNames[row];
}

struct BarTop {
    int32_t x, y, z, halfWidth;
    bool valid;
};

// The work arrays of one run over the rows, indexed by curve number.
struct RowWork {
    double* sums = nullptr;
    BarTop* previous = nullptr;
    BarTop* current = nullptr;
    ~RowWork() {
        freeMem(sums);
        freeMem(previous);
        freeMem(current);
    }
    bool allocate(int32_t n) {
        sums = static_cast<double*>(allocMem(static_cast<int32_t>(sizeof(double)) * n));
        previous = static_cast<BarTop*>(allocMem(static_cast<int32_t>(sizeof(BarTop)) * n));
        current = static_cast<BarTop*>(allocMem(static_cast<int32_t>(sizeof(BarTop)) * n));
        if (!sums || !previous || !current) return false;
        for (int32_t k = 0; k < n; ++k) {
            sums[k] = 0.0;
            previous[k] = current[k] = BarTop{0, 0, 0, 0, false};
        }
        return true;
    }
};

struct Pass {
    Chart* chart;
    ChartAxis* categoryAxis;
    const BarArrays* arrays;
    int16_t kind;
    int32_t unit;
    LabelRegistry* registry;
    int32_t depthReached;
    bool drawn;
};

// The segment of a pyramid between value a and b is cut by the axis range:
// how much of it lies beyond the range at its start and at its end.
void cutAway(const ChartAxis* axis, double a, double b, double* atStart, double* atEnd) {
    const double lo = std::min(axis->minimum, axis->maximum);
    const double hi = std::max(axis->minimum, axis->maximum);
    *atStart = std::fabs(std::clamp(a, lo, hi) - a);
    *atEnd = std::fabs(b - std::clamp(b, lo, hi));
}

// One run over the rows with the curves' current Y axes; the sentinel (the
// flat bars of this code never turn the painter's order).
int32_t drawBarRows(Pass* p, int32_t first, int32_t last, int32_t step, int16_t reverse) {
    Chart* chart = p->chart;
    const BarArrays& a = *p->arrays;
    const int16_t kind = p->kind;
    const int32_t n = chart->curveCount;
    const int32_t curveStep = (reverse && kind != 1) ? -1 : 1;
    const int32_t c0 = curveStep > 0 ? 1 : n;
    const int32_t c1 = curveStep > 0 ? n + 1 : 0;
    RowWork work;
    if (!work.allocate(n + 2)) {
        setError(chart);
        return noTurn;
    }
    // The column of each curve: ascending curve order, whatever the order
    // of drawing.
    int32_t columnOf[kChartSlotCount] = {};
    for (int32_t c = 1, k = 0; c <= n && c < kChartSlotCount; ++c)
        if (holdsColumn(chart->slots[c], kind)) columnOf[c] = ++k;
    int32_t sumW = 0;
    for (int32_t c = c0; c != c1; c += curveStep) {
        const ChartCurve& cv = chart->slots[c];
        if (isBarCurveSkipped(&cv, kind) || ((cv.options & rangeBars) && kind != 4) || (cv.options5 & curveDrawn))
            continue;
        sumW += roundToInt(p->unit * cv.shapeValues[barfield::barWidthPercent] / 100.0);
    }
    const int32_t offset0 = -(sumW / 2) * curveStep;
    const double catLo = std::min(p->categoryAxis->minimum, p->categoryAxis->maximum);
    const double catHi = std::max(p->categoryAxis->minimum, p->categoryAxis->maximum);
    const uint16_t savedFlags = static_cast<uint16_t>(chart->drawFlags);
    bool firstVisited = true;
    for (int32_t i = first; step > 0 ? i <= last : i >= last; i += step) {
        const double xv = a.x[i];
        if (!isValid(xv) || xv < catLo || xv > catHi) continue;
        double total = 0.0;
        if (kind == 1) {
            double run = 0.0;
            for (int32_t c = 1; c <= n; ++c) {
                if (!columnOf[c]) continue;
                const double v = a.at(i, columnOf[c]);
                if (isValid(v)) run += std::fabs(v);
                work.sums[c] = run;
            }
            total = run;
        }
        double cum = 0.0;
        int32_t offset = offset0;
        for (int32_t c = c0; c != c1; c += curveStep) {
            ChartCurve* cv = &chart->slots[c];
            work.current[c].valid = false;
            if (isBarCurveSkipped(cv, kind)) continue;
            if (((cv->options & rangeBars) && kind != 4) || (cv->options5 & curveDrawn)) continue;
            ChartAxis* yAxis = yAxisOf(chart, cv);
            const int32_t column = columnOf[c];
            const int32_t v = isRangeKind(kind) ? 2 * column - 1 : column;
            if (!yAxis || column < 1 || v > a.columns) continue;
            int32_t w = 0, d = 0;
            getBarWidthAndDepth(cv, p->unit, p->unit, &w, &d);
            const double value = a.at(i, isRangeKind(kind) ? v + 1 : v);
            if (!isValid(value)) {
                if (kind != 1) offset += curveStep * w;
                continue;
            }
            const double t = kind == 1 ? cum + value : value;
            int32_t x = 0, y = 0;
            mapPointToDrawing(chart, xv, t, &x, &y, p->categoryAxis, yAxis, 0);
            int32_t yBase = 0;
            int16_t lowerBreak = 0, upperBreak = 0;
            double second = 0.0;
            if (kind == 1) {
                yBase = mapAxisValue(chart, cum, yAxis);
            } else if (kind == 2) {
                const double ref = cv->shapeValues[barfield::referenceValue];
                if (isInAxisRange(yAxis, ref)) {
                    yBase = mapAxisValue(chart, ref, yAxis);
                } else if (yAxis->maximum > yAxis->minimum) {
                    yBase = mapAxisValue(chart, yAxis->minimum, yAxis);
                    lowerBreak = 1;
                } else {
                    yBase = mapAxisValue(chart, yAxis->maximum, yAxis);
                    upperBreak = 1;
                }
            } else {
                second = a.at(i, v);
                if (!isValid(second)) {
                    offset += curveStep * w;
                    continue;
                }
                yBase = mapAxisValue(chart, second, yAxis);
            }
            const bool zeroHeight = kind == 1 && yBase == y;
            const int32_t lo = std::min(yAxis->endPoints[kClipBottom], yAxis->endPoints[kClipTop]);
            const int32_t hi = std::max(yAxis->endPoints[kClipBottom], yAxis->endPoints[kClipTop]);
            if (yBase < lo || yBase > hi) lowerBreak = 1;
            if (y < lo || y > hi) upperBreak = 1;
            yBase = std::clamp(yBase, lo, hi);
            y = std::clamp(y, lo, hi);
            if (kind == 2 || kind == 3) x += offset + (w / 2) * curveStep;
            if (kind == 3 && !(cv->options & blockBars)) x += roundToInt(p->unit * barfield::barShiftPercent / 100.0);
            int32_t bottomW = w, topW = 0;
            bool passOver = false;
            if (kind == 1 && cv->sectionShape == barshape::trapezoid && total != 0.0) {
                const double lo2 = std::min(yAxis->minimum, yAxis->maximum);
                const double hi2 = std::max(yAxis->minimum, yAxis->maximum);
                const bool bothOut = !isInAxisRange(yAxis, cum) && !isInAxisRange(yAxis, t);
                const bool holdsLimit = (std::min(cum, t) <= lo2 && std::max(cum, t) >= lo2) ||
                                        (std::min(cum, t) <= hi2 && std::max(cum, t) >= hi2);
                if (bothOut && !holdsLimit) {
                    passOver = true;
                } else {
                    int32_t before = c - 1;
                    while (before >= 1 && !(columnOf[before] && takesPart(chart->slots[before], 1))) --before;
                    double below = before >= 1 ? work.sums[before] : 0.0;
                    double above = work.sums[c];
                    double cutStart = 0.0, cutEnd = 0.0;
                    cutAway(yAxis, cum, t, &cutStart, &cutEnd);
                    below += cutStart;
                    above -= cutEnd;
                    bottomW = static_cast<int32_t>(w * (1.0 - below / total));
                    topW = static_cast<int32_t>(w * (1.0 - above / total));
                }
            }
            if (passOver) {
                cum = t;
                continue;
            }
            setDrawFlags(chart, static_cast<uint16_t>(8 | ((cv->options & blockBars) ? 0 : 0x400)));
            setElementId(chart, static_cast<int16_t>(c + 21), 0);
            setAttributes(chart, &cv->line1, &cv->fill2);
            setDrawFlags(chart, (cv->options5 & fullDrawCommand) ? uint16_t{1} : uint16_t{0x200});
            const int32_t z = p->depthReached;
            const bool cut = lowerBreak || upperBreak;
            int32_t height = y - yBase;
            if (zeroHeight) height = cut ? 0 : 2;
            if (height != 0)
                emitBarShape(chart, cv, p->categoryAxis, yAxis, x, yBase, z, bottomW, topW, height, lowerBreak,
                             upperBreak);
            if (kind == 1)
                work.current[c] = BarTop{x, y, z, (cv->sectionShape == barshape::trapezoid ? topW : bottomW) / 2, true};
            p->drawn = true;
            cv->legendSymbolWord |= 0x10;
            if (cv->options3 & 0x01) {
                const int16_t baseInRange = isInAxisRange(yAxis, cv->shapeValues[barfield::referenceValue]) ? 1 : 0;
                if (!addBarLabel(chart, p->registry, i, static_cast<int16_t>(c + 21), kind, x, yBase, z, w, d, y, value,
                                 isRangeKind(kind) ? second : 0.0, baseInRange, cv))
                    return noTurn;
            }
            if (kind == 1)
                cum = t;
            else
                offset += curveStep * w;
            chart->drawFlags = savedFlags;
        }
        chart->drawFlags = savedFlags;
        if (kind == 1) {
            if (!firstVisited && !(chart->stateFlags & axisChainsInUse)) {
                for (int32_t c = c0; c != c1; c += curveStep) {
                    ChartCurve* cv = &chart->slots[c];
                    if (!takesPart(*cv, 1) || !(cv->options5 & seriesLines) || (cv->options & blockBars)) continue;
                    const BarTop& from = work.previous[c];
                    const BarTop& to = work.current[c];
                    if (!from.valid || !to.valid) continue;
                    setElementId(chart, static_cast<int16_t>(c + 2021), 0);
                    setAttributeRecord(chart, &cv->line2);
                    emitLine(chart, from.x + from.halfWidth, from.y, from.z, to.x - to.halfWidth, to.y, to.z);
                }
            }
            for (int32_t c = 1; c <= n; ++c) work.previous[c] = work.current[c];
        }
        firstVisited = false;
    }
    return noTurn;
}

// The rows once per segment of the curves' linked value axes; the labels
// collected over all segments are placed once per bar.
int16_t drawBarsOnAxisChain(Pass* p, int32_t first, int32_t last, int32_t step, int16_t reverse) {
    Chart* chart = p->chart;
    const int32_t n = chart->curveCount;
    LabelRegistry registry{};
    if (!newLabelRegistry(chart, &registry)) return 0;
    p->registry = &registry;
    int16_t saved[kChartSlotCount] = {};
    for (int32_t c = 1; c <= n; ++c) saved[c] = chart->slots[c].yAxis;
    const uint32_t errorBefore = chart->stateFlags & chartstate::error;
    for (int segment = 0; segment < kChainLimit; ++segment) {
        drawBarRows(p, first, last, step, reverse);
        if (!errorBefore && (chart->stateFlags & chartstate::error)) break;
        bool allLinked = true;
        bool any = false;
        for (int32_t c = 1; c <= n && allLinked; ++c) {
            const ChartCurve& cv = chart->slots[c];
            if (!takesPart(cv, p->kind)) continue;
            const ChartAxis* axis = yAxisOf(chart, &cv);
            any = true;
            allLinked = axis && axis->chainPrevious >= 1 && axis->chainPrevious <= kChartAxisCount;
        }
        if (!any || !allLinked) break;
        for (int32_t c = 1; c <= n; ++c) {
            ChartCurve& cv = chart->slots[c];
            if (takesPart(cv, p->kind)) cv.yAxis = yAxisOf(chart, &cv)->chainPrevious;
        }
    }
    const ChartAxis* plot = p->categoryAxis;
    placeCategoryBarLabels(chart, &registry, plot->endPoints, rowNameOf);
    freeLabelRegistry(&registry);
    p->registry = nullptr;
    for (int32_t c = 1; c <= n; ++c) chart->slots[c].yAxis = saved[c];
    return (!errorBefore && (chart->stateFlags & chartstate::error)) ? 0 : 1;
}

} // namespace

int16_t buildBarArrays(Chart* chart, int16_t mode, BarArrays* arrays) {
    const int32_t rows = chart->dataStore.cells ? chart->dataStore.rows : 0;
    const int32_t n = std::min<int32_t>(chart->curveCount, kChartSlotCount - 1);
    auto selected = [mode](const ChartCurve& c) {
        if (!(c.options & barCurve)) return false;
        if (mode == 1) return (c.options & stackedBars) != 0;
        if (mode == 2) return (c.options & (sideBySideBars | intervalBars)) != 0;
        return (c.options & (rangeBarsSideBySide | rangeBars)) != 0;
    };
    int32_t columns = 0;
    int32_t xColumn = 0;
    for (int32_t c = 1; c <= n; ++c) {
        if (!selected(chart->slots[c])) continue;
        if (columns == 0) xColumn = chart->slots[c].xColumn;
        columns += mode == 3 ? 2 : 1;
    }
    freeMem(arrays->x);
    freeMem(arrays->cells);
    arrays->x = arrays->cells = nullptr;
    arrays->rows = rows;
    arrays->columns = columns;
    const int64_t cellCount = static_cast<int64_t>(rows + 1) * std::max(columns, 1);
    if (cellCount * static_cast<int64_t>(sizeof(double)) > 0x7FFFFFF0) {
        setError(chart);
        return 0;
    }
    arrays->x = static_cast<double*>(allocMem(static_cast<int32_t>(sizeof(double)) * (rows + 1)));
    arrays->cells = static_cast<double*>(allocMem(static_cast<int32_t>(sizeof(double) * cellCount)));
    if (!arrays->x || !arrays->cells) {
        freeMem(arrays->x);
        freeMem(arrays->cells);
        arrays->x = arrays->cells = nullptr;
        arrays->rows = arrays->columns = 0;
        setError(chart);
        return 0;
    }
    const bool rowCategories = (chart->layoutFlags & baroption::rowCategories) || xColumn < 1;
    arrays->x[0] = rows;
    for (int32_t r = 1; r <= rows; ++r) arrays->x[r] = rowCategories ? r : cellOf(chart, r, xColumn);
    int32_t k = 0;
    for (int32_t c = 1; c <= n; ++c) {
        const ChartCurve& cv = chart->slots[c];
        if (!selected(cv)) continue;
        const int32_t first = mode == 3 ? cv.yColumn - 1 : cv.yColumn;
        for (int32_t col = first; col <= cv.yColumn; ++col) {
            double* out = arrays->column(++k);
            out[0] = rows;
            for (int32_t r = 1; r <= rows; ++r) out[r] = cellOf(chart, r, col);
        }
    }
    return 1;
}

int16_t isBarCurveSkipped(const ChartCurve* curve, int16_t kind) {
    if ((curve->options & curveHidden) || !(curve->options & barCurve)) return 1;
    if (kind >= 1 && kind <= 3 && !(curve->options & kindBit(kind))) return 1;
    return 0;
}

void getBarWidthAndDepth(const ChartCurve* curve, int32_t a, int32_t b, int32_t* width, int32_t* depth) {
    auto part = [](double percent, int32_t of) {
        const double v = percent / 100.0 * of;
        if (!(std::fabs(v) < 2147483000.0)) return 0;
        return static_cast<int32_t>(v);
    };
    *width = std::max(part(curve->shapeValues[barfield::barWidthPercent], a), 0);
    *depth = std::max(part(curve->shapeValues[barfield::barDepthPercent], b), 0);
}

int32_t findNextValidX(const double* x, int32_t step, int32_t first, int32_t last, int32_t row) {
    for (int32_t r = row + step; step > 0 ? r <= last : r >= first + 1; r += step)
        if (isValid(x[r])) return r;
    return 0;
}

int16_t drawCategoryBars(Chart* chart, ChartAxis* categoryAxis, const BarArrays& arrays, int32_t* depth, int16_t kind) {
    setPrimitiveLevel(chart, 255);
    const int32_t n = std::min<int32_t>(chart->curveCount, kChartSlotCount - 1);
    int32_t taking = 0;
    for (int32_t c = 1; c <= n; ++c) {
        ChartCurve& cv = chart->slots[c];
        if (!takesPart(cv, kind)) continue;
        ++taking;
        cv.legendSymbolWord = 0;
    }
    if (taking == 0 || arrays.rows < 1 || !arrays.x || !arrays.cells) return 1;
    const double span = std::fabs(categoryAxis->maximum - categoryAxis->minimum);
    if (!(span > 0.0)) return 1;
    if (chart->version <= 75 && kind == 1 && (chart->layoutFlags & baroption::rowCategories)) {
        for (int32_t c = 1, k = 0; c <= n; ++c) {
            ChartCurve& cv = chart->slots[c];
            if (!holdsColumn(cv, 1)) continue;
            ++k;
            ChartAxis* yAxis = yAxisOf(chart, &cv);
            if (takesPart(cv, 1) && yAxis && isInAxisRange(yAxis, cv.shapeValues[barfield::referenceValue]))
                convertLegacyBarLabelFlags(yAxis, categoryAxis, arrays.x, arrays.rows, arrays.column(k), &cv.options3);
        }
    }
    int32_t unit = toDrawingCoord(chart, categoryAxis->length / span);
    if (kind == 2 || kind == 3) unit /= taking;
    int32_t first = 1, last = arrays.rows, step = 1;
    if (categoryAxis->maximum < categoryAxis->minimum) std::swap(first, last), step = -1;
    int16_t reverse = 0;
    Pass pass{chart, categoryAxis, &arrays, kind, unit, nullptr, *depth, false};
    const int16_t ok = drawBarsOnAxisChain(&pass, first, last, step, reverse);
    *depth = std::max(*depth, pass.depthReached);
    if (!ok) return 0;
    for (int32_t c = 1; c <= n; ++c) {
        ChartCurve& cv = chart->slots[c];
        if (!takesPart(cv, kind) || (cv.options5 & curveDrawn)) continue;
        cv.options5 |= curveDrawn;
        if (cv.legendSymbolWord == 0) continue;
        cv.legendSymbolWord |= 0x800 | 0x10000;
        if (kind == 2 || (kind != 1 && (cv.options & intervalBars))) cv.legendSymbolWord |= 0x1000000;
        cv.legendSymbolWord |= 0x4600000;
        const int32_t nameColumn = isRangeKind(kind) ? cv.yColumn - 1 : cv.yColumn;
        if (!buildCurveLegendText(chart, 1, c, nameColumn, 0, nullptr) ||
            !emitLegendEntry(chart, c, cv.legendSymbolWord, nullptr))
            return 0;
        registerCurveElement(chart, c, static_cast<int32_t>(convertCurveFlags(cv.legendSymbolWord, 0)));
        if (kind == 1 && (cv.options5 & seriesLines) && !(cv.options & blockBars))
            registerElement(chart, static_cast<int16_t>(c + 2021), 0, 3, 0x8080, 20000);
    }
    if (chart->stateFlags & chartstate::error) return 0;
    return 1;
}

int16_t drawBarPasses(Chart* chart, int32_t* depth) {
    const int32_t n = std::min<int32_t>(chart->curveCount, kChartSlotCount - 1);
    bool sideBySide = false, range = false, rangeOnly = false;
    for (int32_t c = 1; c <= n; ++c) {
        const uint32_t o = chart->slots[c].options;
        if (!(o & barCurve)) continue;
        sideBySide |= (o & (sideBySideBars | intervalBars)) != 0;
        range |= (o & (rangeBarsSideBySide | rangeBars)) != 0;
        rangeOnly |= (o & rangeBars) != 0;
    }
    int16_t mode = 0, kind = 0;
    if (sideBySide)
        mode = 2, kind = 2;
    else if (range)
        mode = 3, kind = rangeOnly ? int16_t{4} : int16_t{3};
    else
        return 1;
    BarArrays arrays;
    if (!buildBarArrays(chart, mode, &arrays)) return 0;
    if (!drawCategoryBars(chart, &chart->axes[0], arrays, depth, kind)) {
        setError(chart);
        return 0;
    }
    return 1;
}
