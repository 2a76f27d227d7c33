// Data ranges and limits of the axes of a chart.
#include "chart/layout/axisranges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "chart/layout/autoscale.h"
#include "chart/layout/axischain.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/axisvalues.h"
#include "chart/layout/chartcolumns.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/columncounts.h"
#include "chart/layout/columnroles.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/columntitle.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/extraaxes.h"
#include "chart/layout/rowcurves.h"
#include "chart/layout/textextent.h"
#include "graphics/styleentry.h"
#include "chart/layout/valuelabel.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "resources/stringids.h"
#include "text/markuptag.h"

namespace {

// Chart::kindFlags
constexpr uint32_t kAngularZ = 0x10;
constexpr uint32_t kProfileKind = 0x400;
constexpr uint32_t kStockA = 0x2000;
constexpr uint32_t kStockB = 0x4000;
constexpr uint32_t kSpectrumKinds = 0x40000 | 0x80000 | 0x100000 | 0x02000000;
constexpr uint32_t kTicksOnAllSides = 0x02000000;
// ChartAxis::flags
constexpr uint32_t kMirrored = 0x04;
constexpr uint32_t kRightYBits = 0x4000000;
constexpr uint32_t kRightYCleared = 0x10;
constexpr uint32_t kBarLabels = 0x20;
constexpr uint32_t kAngleTicks = 0x1000;
// ChartAxis::valueMode / Chart::layoutMode
constexpr int16_t kFromData = 0x01;
constexpr int16_t kAngleModes = 0x1fe;
constexpr int16_t kDegrees = 0x02;
constexpr int16_t kRadians = 0x08;
constexpr int16_t kGon = 0x10;
// ChartCurve::options
constexpr uint32_t kStackedCurve = 0x08;
constexpr uint32_t kNoNegativeA = 0x100000;
constexpr uint32_t kNoNegativeB = 0x40;
constexpr uint32_t kPreviousColumn = 0x04;
constexpr uint32_t kPairedColumns = 0x10 | 0x20;
// Template options
constexpr uint32_t kNoBarLabels = 0x200000;
constexpr uint32_t kTwoFewerCurves = 0x01000000;
constexpr uint16_t kGridSetOn = 0x01;
constexpr uint32_t kKeepDateFormats = 0x100; // template filterFlags

constexpr double kNarrowest = 1e-300;

// Column types
constexpr int16_t kTypeY = 1;
constexpr int16_t kTypeX = 2;
constexpr int16_t kTypeZ = 3;

bool recomputing(const Chart* chart) { return (chart->stateFlags & chartstate::rolesFromAddedFile) != 0; }

void emptyDataRange(ChartAxis* axis) {
    axis->values[0] = kMissingValue;
    axis->values[1] = -kMissingValue;
}

bool hasDataRange(const ChartAxis* axis) { return axis->values[0] <= axis->values[1]; }

void widenDataRange(ChartAxis* axis, double low, double high) {
    axis->values[0] = std::min(axis->values[0], low);
    axis->values[1] = std::max(axis->values[1], high);
}

void setDataRange(ChartAxis* axis, double low, double high) {
    axis->values[0] = low;
    axis->values[1] = high;
}

// The radius axis of a polar chart, scaled automatically, ends on the tick
// past its largest radius: the outer circle then stands outside every
// curve (a radius on a round value ran along the circle) and the outermost
// labelled ring reaches the largest radius.
void reachPastLargestRadius(Chart* chart, ChartAxis* axis) {
    if (!(chart->layoutMode & kAngleModes) || !(axis->flags & axislabel::scaledAutomatically)) return;
    if ((axis->scaleTransform & 0xFF) != 0 || (axis->flags & (axislabel::logBits | axislabel::reciprocal))) return;
    const double largest = axis->values[1];
    const double step = axis->majorStep;
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(largest) || !(axis->maximum > axis->minimum)) return;
    if (axis->maximum > largest) return;
    const double end = (std::floor(largest / step + 1e-9) + 1) * step;
    if (std::isfinite(end) && end > largest) axis->maximum = end;
}

void takeDataRangeAsLimits(ChartAxis* axis) {
    axis->minimum = axis->values[0];
    axis->maximum = axis->values[1];
}

void placeUnusedMarks(ChartAxis* axis) {
    for (AxisMark& m : axis->marks)
        if (m.kind == 0) m.position = axis->minimum;
}

// The full circle of an angle mode; 0 when the mode has none of the units.
double fullCircle(int16_t mode) {
    if (mode & kDegrees) return 360.0;
    if (mode & kRadians) return 2 * std::numbers::pi;
    if (mode & kGon) return 400.0;
    return 0.0;
}

void autoscale(Chart* chart, ChartAxis* axis, const char* caption) {
    checkAxisScale(axis, caption);
    double step = 0;
    autoscaleAxis(chart, axis, &step);
}

ChartCurve& curveSlot(Chart* chart, int32_t n) { return chart->slots[wrapCurveNumber(n)]; }

// Widens the axis by the range of one column; 0 when it has none.
int16_t widenByColumn(Chart* chart, ChartAxis* axis, int16_t type, int32_t column) {
    double low = 0, high = 0;
    if (!getColumnValueRange(type, column, chart, &low, &high)) return 0;
    widenDataRange(axis, low, high);
    return 1;
}

int16_t columnType(const Chart* chart, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    if (!s.cells || column < 1 || column > s.columns) return 0;
    return static_cast<int16_t>(s.cells[0][column]);
}

// Column types of the sides.
constexpr int16_t kTypeRightY = 8;
constexpr int16_t kTypeTopX = 9;
constexpr uint32_t kTitleBits = chartstate::refilledFromTemplate | chartstate::namesFromColumns;
constexpr uint32_t kNewSpectrum = 0x80000;
constexpr uint32_t kPeriodogram = 0x02000000;
constexpr uint32_t kTwoDepthAxes = 0x20000;
constexpr int16_t kTypeZ2 = 10;

// The title of the axis from the first column of the type, when the side
// has one column of it, or when the further columns only mark levels of the
// first (a periodogram's power and its levels of significance).
void takeTitle(Chart* chart, ChartAxis* axis, AxisTitleFromColumn setTitle, int16_t type, int16_t rescale,
               bool levelsFollow = false) {
    if (!setTitle || !(rescale || (chart->stateFlags & kTitleBits))) return;
    const ChartDataStore& s = chart->dataStore;
    int32_t column = 0, columns = 0;
    for (int32_t c = 1; c <= s.columns; ++c) {
        if (columnType(chart, c) != type) continue;
        if (!column) column = c;
        ++columns;
    }
    if (!column || (columns != 1 && !levelsFollow) || !s.columnNames || !s.columnNames[column]) return;
    setTitle(chart, s.columnNames[column], axis);
}

const char* columnName(const Chart* chart, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    if (column < 1 || column > s.columns || !s.columnNames) return nullptr;
    return s.columnNames[column];
}

// With chained or joined axes in use, the axis passes its range on to its
// chain and to the extra axes of its kind, whose titles come from the
// first column of the type.
void layOutAxisTitle(Chart* chart, ChartAxis* axis, AxisTitleFromColumn setTitle, int16_t type, int16_t rescale) {
    if (!(chart->stateFlags & (chartstate::joinedFurtherAxes | chartstate::axisChains))) return;
    const char* name = columnName(chart, findColumnOfType(chart, type));
    shareAxisRange(chart, axis, name, rescale, name ? setTitle : nullptr);
}

double cellOf(const Chart* chart, int32_t row, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    if (column < 0 || column > s.columns) return kMissingValue;
    return s.cells[row][column];
}

// The X values of the curves on the axis widened by their X deviations.
void widenByXDeviations(Chart* chart, ChartAxis* axis) {
    for (int32_t n = 1; n <= chart->layoutCurveCount; ++n) {
        const ChartCurve& c = curveSlot(chart, n);
        if (c.xAxis != axis->placement || !c.devXColumn) continue;
        for (int32_t r = 1; r <= chart->dataStore.rows; ++r) {
            const double x = cellOf(chart, r, c.xColumn ? c.xColumn : 0);
            if (isMissingValue(x)) continue;
            widenDataRange(axis, x, x);
            const double d = cellOf(chart, r, c.devXColumn);
            if (!isMissingValue(d)) widenDataRange(axis, x - d, x + d);
        }
    }
}

// The Y values of the curves on the axis widened by their deviations.
void widenByYDeviations(Chart* chart, ChartAxis* axis) {
    for (int32_t n = 1; n <= chart->layoutCurveCount; ++n) {
        const ChartCurve& c = curveSlot(chart, n);
        if (c.yAxis != axis->placement) continue;
        for (int32_t r = 1; r <= chart->dataStore.rows; ++r) {
            if (c.xColumn && isMissingValue(cellOf(chart, r, c.xColumn))) continue;
            const double y = cellOf(chart, r, c.yColumn);
            if (isMissingValue(y)) continue;
            widenDataRange(axis, y, y);
            if (c.devMinusColumn) {
                const double m = cellOf(chart, r, c.devMinusColumn);
                if (!isMissingValue(m)) widenDataRange(axis, y - m, y - m);
            }
            if (c.devColumn) {
                const double d = cellOf(chart, r, c.devColumn);
                if (isMissingValue(d)) continue;
                widenDataRange(axis, y + d, y + d);
                if (!c.devMinusColumn) widenDataRange(axis, y - d, y - d);
            }
        }
    }
}

// A block of plotArray values released with the scope.
class PlotArray {
public:
    PlotArray() = default;
    PlotArray(const PlotArray&) = delete;
    PlotArray& operator=(const PlotArray&) = delete;
    ~PlotArray() { freeMem(block_); }
    void** slot() { return &block_; }
    double* values() { return static_cast<double*>(block_); }

private:
    void* block_ = nullptr;
};

bool isValueColumnOfClass(int16_t type, int16_t valueClass) {
    const bool first = type == 1 || type == 2 || type == 3;
    return valueClass ? first : !first;
}

// ---- profile charts: one Y axis per curve --------------------------------

constexpr uint32_t kProfileQuarter = 0x40000; // Chart::kindFlags: the second axis a quarter long
constexpr uint32_t kProfileAxisFlags = 0x10084;
constexpr int kProfileAxes = 16; // axes 4 to 19
constexpr double kTurnedProfileGap = 0.8;
constexpr double kPageMargin = 2.0;
// The least length the column of a profile's axes and gaps is given (cm),
// when the page leaves it none.
constexpr double kShortestProfileColumn = 1.0;
constexpr int32_t kProfileLabelSize = 8000; // thousandths of a point
constexpr unsigned kProfileGridLineType = 3;
// The text whose height stands for a line of a title: a capital with an
// accent and a letter with a descender.
constexpr const char* kLineHeightText = "\xDCg";

int32_t profileCurveCount(const Chart* chart) { return std::clamp<int32_t>(chart->leftYInUse, 0, kProfileAxes); }

// The Y axis of curve n of a profile chart; null when the curve has none.
ChartAxis* profileAxisOf(Chart* chart, int32_t n) {
    const int16_t a = curveSlot(chart, n).yAxis;
    return a >= 4 && a <= 3 + kProfileAxes ? &chart->axes[a - 1] : nullptr;
}

// Each curve's axis takes its title from the curve's Y column, but for
// the first curve of a chart that just became a quarter-axis profile.
void takeProfileTitles(Chart* chart, AxisTitleFromColumn setTitle, int16_t rescale) {
    if (!setTitle || !(rescale || (chart->stateFlags & kTitleBits))) return;
    const bool newlyQuarter = (chart->kindFlags & kProfileQuarter) && !(chart->previousKindFlags & kProfileQuarter);
    for (int32_t n = 1; n <= profileCurveCount(chart); ++n) {
        if (n == 1 && newlyQuarter) continue;
        ChartAxis* axis = profileAxisOf(chart, n);
        const char* name = columnName(chart, curveSlot(chart, n).yColumn);
        if (axis && name) setTitle(chart, name, axis);
    }
}

// The sixteen curve axes laid out as a column that fits the page: the
// gap between two axes holds a title; false (the error bit set) when a
// title could not be measured.
bool layOutProfileAxes(Chart* chart) {
    ChartAxis* axes = chart->axes;
    const ChartAxis& bottom = axes[0];
    const bool turned = (chart->stateFlags & chartstate::turned) != 0;
    const int32_t curves = std::max<int32_t>(profileCurveCount(chart), 1);
    double page[4] = {0, 0, 0, 0};
    getChartPageRectCm(chart, page);
    double gap = kTurnedProfileGap;
    double room = page[2] - kPageMargin - bottom.originY - (curves - 1) * gap;
    if (!turned) {
        int32_t lineHeight = 0, titleHeight = 0;
        bool titled = false;
        for (int32_t n = 1; n <= curves; ++n) {
            const ChartAxis& a = axes[2 + n];
            int32_t w = 0, h = 0;
            if (!measureTextExtent(chart, kLineHeightText, &a.titleStyle, &w, &h, 1)) {
                chart->stateFlags |= chartstate::error;
                return false;
            }
            lineHeight = std::max(lineHeight, h);
            if (!a.titleText || !*a.titleText) continue;
            if (!measureTextExtent(chart, a.titleText, &a.titleStyle, &w, &h, 1)) {
                chart->stateFlags |= chartstate::error;
                return false;
            }
            titled = true;
            titleHeight = std::max(titleHeight, h);
        }
        gap = (lineHeight + (titled ? titleHeight : lineHeight)) / 10000.0;
        room = page[3] - kPageMargin - bottom.originY - curves * gap;
    }
    double length = std::min(bottom.length * 0.66, room / curves);
    // More curves than the page has room for at this gap: the axes got no
    // length or a negative one, and the profile showed a heap of titles
    // without a curve (twelve curves on a turned A5 page). The gaps then
    // shrink with the axes, each as long as a gap: the column still ends
    // where the page leaves room.
    const int32_t gaps = turned ? curves - 1 : curves;
    if (length < gap) {
        const double whole = room + gaps * gap;
        gap = length = std::max(whole, kShortestProfileColumn) / (curves + gaps);
    }
    for (ChartCurve& c : chart->slots) c.depthOffset = gap;
    for (int i = 1; i <= kProfileAxes; ++i) {
        ChartAxis& a = axes[i + 2];
        a.placement = static_cast<int16_t>(i + 3);
        a.labels.style.charStyle.size = kProfileLabelSize;
        a.labels2.style.charStyle.size = kProfileLabelSize;
        a.tickSets[0].flags |= kGridSetOn;
        a.tickSets[0].line.packed = linebits::withLineType(a.tickSets[0].line.packed, kProfileGridLineType);
        a.length = length;
        if (i == 2 && (chart->kindFlags & kProfileQuarter)) a.length = std::max(length / 4, 2.5);
        if (!(chart->kindFlags & kProfileQuarter) || turned) a.flags |= kProfileAxisFlags;
    }
    return true;
}

// The range of every curve's own axis; false when a curve's range failed.
bool rangeProfileAxes(Chart* chart, int16_t rescale) {
    if (!rescale && !recomputing(chart)) return true;
    for (int32_t n = 1; n <= profileCurveCount(chart); ++n) {
        ChartAxis* axis = profileAxisOf(chart, n);
        if (!axis) continue;
        emptyDataRange(axis);
        if (!curveValueRange(chart, n, axis, kTypeY)) return false;
        if (!hasDataRange(axis)) setDataRange(axis, 0, 1);
        if (!rescale) continue;
        takeDataRangeAsLimits(axis);
        mergeColumnDateFormat(chart, axis, curveSlot(chart, n).yColumn);
        autoscale(chart, axis, "Y");
        swapReversedAxisLimits(axis);
    }
    return true;
}

} // namespace

void snapToHalfUnits(ChartAxis* axis, int16_t apply) {
    if (!apply) return;
    // Halves go outwards: a whole lower limit k becomes k - 0.5 and a whole
    // upper limit k + 0.5, so that the rows at both ends stay inside.
    axis->minimum = std::ceil(axis->minimum - 1.0) + 0.5;
    axis->maximum = std::floor(axis->maximum + 1.0) - 0.5;
    if (axis->minimum == axis->maximum) axis->maximum += 1;
}

int16_t dataColumnsRange(const Chart* chart, int16_t valueClass, double* minimum, double* maximum, int16_t quiet) {
    const ChartDataStore& s = chart->dataStore;
    double low = kMissingValue, high = -kMissingValue;
    for (int32_t c = 1; c <= s.columns; ++c) {
        const int16_t type = columnType(chart, c);
        if (type <= 0 || !isValueColumnOfClass(type, valueClass)) continue;
        double a = 0, b = 0;
        if (getColumnValueRange(type, c, chart, &a, &b)) {
            low = std::min(low, a);
            high = std::max(high, b);
        } else if (!quiet) {
            showMessage(ids::analysis::columnWithoutValues, 0, tableColumnOf(s, c));
        }
    }
    if (low > high) return 0;
    *minimum = low;
    *maximum = high;
    return 1;
}

int16_t curveValueRange(Chart* chart, int32_t curve, ChartAxis* axis, int16_t type) {
    ChartCurve& c = curveSlot(chart, curve);
    if (!(c.options & (curveoption::integrate | curveoption::differentiate))) {
        widenByColumn(chart, axis, type, c.yColumn);
        return 1;
    }
    // The curve is drawn as its running integral or its derivative: the
    // axis must show those values, computed on copies of the columns.
    const int32_t rows = std::max(chart->dataStore.rows, int32_t{0});
    PlotArray x, y;
    if (!allocPlotArray(chart, sizeof(double), x.slot(), rows) ||
        !allocPlotArray(chart, sizeof(double), y.slot(), rows))
        return 0;
    for (int32_t r = 1; r <= rows; ++r) {
        x.values()[r] = c.xColumn ? cellOf(chart, r, c.xColumn) : static_cast<double>(r);
        y.values()[r] = c.yColumn >= 1 ? cellOf(chart, r, c.yColumn) : kMissingValue;
    }
    if (c.options & curveoption::integrate) {
        integrateCurve(chart, &c, x.values(), y.values(), rows, 1);
    } else {
        const double status = differentiateCurve(x.values(), y.values(), rows);
        if (isMissingValue(status)) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        if (status < 0) c.options &= ~curveoption::differentiate;
    }
    for (int32_t r = 1; r <= rows; ++r) {
        const double v = y.values()[r];
        if (x.values()[r] < kMissingValue && v < kMissingValue) widenDataRange(axis, v, v);
    }
    return 1;
}

int16_t axisCurvesRange(Chart* chart, ChartAxis* axis, int16_t type) {
    emptyDataRange(axis);
    for (int32_t n = 1; n <= chart->layoutCurveCount; ++n) {
        const ChartCurve& c = curveSlot(chart, n);
        if (c.yAxis != axis->placement) continue;
        if (!curveValueRange(chart, n, axis, type)) return 0;
        // Further columns of the curve's data set: the columns of its type
        // next to its Y column (an X column between them is not a value).
        int32_t steps[3] = {0, 0, 0};
        int count = 0;
        if ((c.options & kPreviousColumn) && (c.options & kPairedColumns))
            steps[count++] = -1;
        else if (n == 1 && (c.options & 0x10) && (c.options & kNoNegativeA))
            steps[count++] = 1;
        else if (chart->kindFlags & (kStockA | kStockB)) {
            steps[count++] = 1;
            steps[count++] = 2;
            if (chart->kindFlags & kStockB) steps[count++] = 3;
        }
        for (int k = 0; k < count; ++k) {
            int32_t column = 0;
            int16_t switched = 0;
            if (!advanceColumnOfType(chart, n, &column, &switched, c.yColumn, steps[k], type)) return 0;
            double a = 0, b = 0;
            if (getColumnValueRange(columnType(chart, column), column, chart, &a, &b)) widenDataRange(axis, a, b);
        }
    }
    if (!hasDataRange(axis)) {
        if (axis->scaleTransform != 0)
            setDataRange(axis, 1, 100);
        else
            setDataRange(axis, 0, 1);
    }
    return 1;
}

int16_t stackedValueRange(int16_t type, const Chart* chart, double* minimum, double* maximum) {
    const ChartDataStore& s = chart->dataStore;
    bool forbid = false;
    for (int32_t n = 1; n <= chart->layoutCurveCount; ++n) {
        const ChartCurve& c = chart->slots[wrapCurveNumber(n)];
        if ((c.options & kStackedCurve) && (c.options & (kNoNegativeA | kNoNegativeB))) forbid = true;
    }
    double low = kMissingValue, high = -kMissingValue;
    for (int32_t r = 1; r <= s.rows; ++r) {
        double sum = 0;
        for (int32_t n = 1; n <= chart->layoutCurveCount; ++n) {
            const ChartCurve& c = chart->slots[wrapCurveNumber(n)];
            if (!(c.options & kStackedCurve) || columnType(chart, c.yColumn) != type) continue;
            const double v = s.cells[r][c.yColumn];
            if (isMissingValue(v)) continue;
            if (forbid && v < 0) return 0;
            sum += v;
            low = std::min(low, sum);
            high = std::max(high, sum);
        }
    }
    for (int32_t n = 1; n <= chart->layoutCurveCount; ++n) {
        const ChartCurve& c = chart->slots[wrapCurveNumber(n)];
        if (c.options & kStackedCurve) continue;
        double a = 0, b = 0;
        if (getColumnValueRange(type, c.yColumn, chart, &a, &b)) {
            low = std::min(low, a);
            high = std::max(high, b);
        }
    }
    if (low > high) {
        low = 0;
        high = 1;
    }
    *minimum = low;
    *maximum = high;
    return 1;
}

int16_t computeXAxisRange(Chart* chart, ChartAxis* axis, int16_t type, const ColumnTypeCounts*, int16_t rescale) {
    if (chart->layoutMode & kFromData) {
        bool mergeDates = true;
        if (type <= 0) {
            const int32_t n = type == 0 ? chart->dataStore.rows
                                        : (type == -1 ? chart->layoutCurveCount : chart->layoutCurveCount - 2);
            setDataRange(axis, 0.5, n + 0.5);
            if (rescale) takeDataRangeAsLimits(axis);
        } else {
            if (rescale && (chart->kindFlags & kSpectrumKinds) &&
                !(chart->templateCurve.filterFlags & kKeepDateFormats)) {
                axis->dateFlags &= ~0x01;
                mergeDates = false;
            }
            double low = 0, high = 1;
            if (!getColumnTypeRange(type, chart, &low, &high, 0)) {
                low = 0;
                high = 1;
            }
            setDataRange(axis, low, high);
            if (chart->layoutFlags & layoutflag::deviations) widenByXDeviations(chart, axis);
            if (rescale) {
                takeDataRangeAsLimits(axis);
                int32_t count = 0;
                if (mergeDates) collectAxisDateFormats(chart, axis, type, &count);
                autoscale(chart, axis, "X");
            }
        }
    } else {
        const double full = fullCircle(chart->layoutMode);
        axis->minimum = full > 0 ? 0.0 : 1.0;
        if (full > 0) axis->maximum = full;
        setDataRange(axis, axis->minimum, axis->maximum);
    }
    if (rescale) {
        swapReversedAxisLimits(axis);
        if (!((chart->stateFlags & chartstate::rescaleX) && !(axis->flags & 0x08))) placeUnusedMarks(axis);
    }
    return 1;
}

int16_t computeYAxisRange(Chart* chart, ChartAxis* axis, int16_t type, const ColumnTypeCounts*, int16_t rescale) {
    int16_t result = 1;
    const uint32_t lf = chart->layoutFlags;
    if (lf & layoutflag::stacked) {
        double low = 0, high = 100;
        if (!(chart->stateFlags & chartstate::stacksOfHundred) && !stackedValueRange(type, chart, &low, &high)) {
            showMessage(ids::analysis::negativeStackValues, 1);
            return 0;
        }
        setDataRange(axis, low, high);
    } else if (lf & layoutflag::deviations) {
        result = axisCurvesRange(chart, axis, type);
        if (result) widenByYDeviations(chart, axis);
    } else if (lf & (layoutflag::columnsAsValues | layoutflag::columnsAsValues2)) {
        // The value axis of these charts has its own range pass.
    } else {
        result = axisCurvesRange(chart, axis, type);
    }
    if (rescale) {
        takeDataRangeAsLimits(axis);
        int32_t count = 0;
        collectAxisDateFormats(chart, axis, type, &count);
        autoscale(chart, axis, "Y");
        reachPastLargestRadius(chart, axis);
        placeUnusedMarks(axis);
        swapReversedAxisLimits(axis);
    }
    return result;
}

int16_t computeSimpleAxisRange(Chart* chart, ChartAxis* axis, int16_t type, const ColumnTypeCounts*, int16_t rescale) {
    if (type > 0) {
        double low = 0, high = 1;
        if (!getColumnTypeRange(type, chart, &low, &high, 0)) {
            low = 0;
            high = 1;
        }
        setDataRange(axis, low, high);
        if (!rescale) return 1;
        takeDataRangeAsLimits(axis);
        if (axis->maximum - axis->minimum < kNarrowest) axis->maximum = axis->minimum + 1;
        int32_t count = 0;
        collectAxisDateFormats(chart, axis, type, &count);
    } else {
        setDataRange(axis, 0.5, chart->layoutCurveCount + 0.5);
        if (!rescale) return 1;
        takeDataRangeAsLimits(axis);
    }
    swapReversedAxisLimits(axis);
    placeUnusedMarks(axis);
    return 1;
}

int16_t computeCountAxisRange(Chart* chart, ChartAxis* axis, int16_t valueClass, int16_t rescale,
                              AxisTitleFromColumn setTitle) {
    // The title from the single value column of a side.
    const int16_t titleType = chart->rightYInUse == 1 ? kTypeRightY : kTypeY;
    if (setTitle && (chart->rightYInUse == 1 || chart->leftYInUse == 1) &&
        (rescale || (chart->stateFlags & kTitleBits)))
        if (const char* name = columnName(chart, findColumnOfType(chart, titleType))) setTitle(chart, name, axis);
    double low = 0, high = 1;
    if (!dataColumnsRange(chart, valueClass, &low, &high, 1)) {
        low = 0;
        high = 1;
    }
    setDataRange(axis, low, high);
    if (!rescale) return 1;
    takeDataRangeAsLimits(axis);
    int32_t count = 0;
    collectAxisDateFormats(chart, axis, kTypeY, &count);
    autoscale(chart, axis, "Y");
    layOutAxisTitle(chart, axis, setTitle, titleType, rescale);

    // Room above the data for the sample-size label.
    char text[32];
    std::snprintf(text, sizeof text, " n= %d ", static_cast<int>(chart->dataStore.rows));
    int32_t width = 0, height = 0;
    const double span = std::fabs(axis->maximum - axis->minimum);
    if (span > 0 && measureTextExtent(chart, text, &chart->templateCurve.valueLabels.style, &width, &height, 1)) {
        const double h = ((chart->stateFlags & chartstate::turned) ? width : height) / 10000.0;
        const double scale = axis->length / span;
        const double upper = std::max(axis->minimum, axis->maximum);
        if (scale > 0 && (upper - high) * scale < h) {
            if (axis->maximum >= axis->minimum)
                axis->maximum = high + h / scale;
            else
                axis->minimum = high + h / scale;
            collectAxisDateFormats(chart, axis, kTypeY, &count);
            autoscale(chart, axis, "Y");
            layOutAxisTitle(chart, axis, setTitle, titleType, rescale);
        }
    }
    swapReversedAxisLimits(axis);
    return 1;
}

namespace {

// What the steps of computeAxisRanges share: the chart and its column
// counts, the rescale requests of each axis and what the steps decide.
// Lives on computeAxisRanges's stack; result is what the routine returns when
// a step ends it early.
struct RangesPass {
    Chart* chart;
    const ColumnTypeCounts* counts;
    int16_t rescaleX;
    int16_t rescaleY;
    AxisTitleFromColumn setTitle;
    bool turned;
    bool again;      // a computation of the same chart again
    double xDefault; // the default lengths of the two directions
    double yDefault;
    uint32_t flags = 0; // layoutFlags once the bars are placed
    bool countAxes = false;
    bool profile = false;
    bool failed = false;
    int16_t rescaleLeft = 0;
    int16_t rescaleRight = 0;
    int16_t rescaleBottom = 0;
    int16_t rescaleTop = 0;
    int16_t result = 0;
    bool newDepth = false; // the depth axis of a flat chart given a kind in depth
};

// 2. Bars side by side stand along the bottom axis.
void placeBarsOnBottomAxis(RangesPass& p) {
    Chart* chart = p.chart;
    const uint32_t lf = p.chart->layoutFlags;
    if ((lf & layoutflag::bars) && !(lf & layoutflag::stackedBars)) {
        chart->bottomXInUse = 1;
        chart->topXInUse = 0;
        chart->layoutFlags |= layoutflag::rowNumbers;
    }
}

// 3. A new depth axis; 4. the axes not in use.
void setUpDepthAndUnusedAxes(RangesPass& p) {
    Chart* chart = p.chart;
    ChartAxis& bottom = p.chart->axes[0];
    ChartAxis& topX = p.chart->axes[1];
    ChartAxis& left = p.chart->axes[3];
    ChartAxis& right = p.chart->axes[4];
    ChartAxis& z = p.chart->axes[19];
    if (chart->zInUse && z.placement == 0) {
        // A chart computed flat before: it was given a kind in depth.
        const uint32_t pk = chart->previousKindFlags;
        p.newDepth = (pk & kComputedKindMask) && !(pk & 0x1);
        z.placement = 20;
        z.tickSets[0].flags &= ~kGridSetOn;
        z.flags &= ~kMirrored;
    }
    // 4. Axes not in use.
    if (!chart->leftYInUse) resetMarkedAxes(chart, &left);
    if (!chart->rightYInUse) resetMarkedAxes(chart, &right);
    if (!chart->bottomXInUse) resetMarkedAxes(chart, &bottom);
    if (!chart->topXInUse) resetMarkedAxes(chart, &topX);
}

// 5. Profile charts: one Y axis per curve, stacked up the page.
bool takeProfileAxes(RangesPass& p) {
    Chart* chart = p.chart;
    const int16_t rescaleY = p.rescaleY;
    AxisTitleFromColumn setTitle = p.setTitle;
    ChartAxis& left = p.chart->axes[3];
    bool& profile = p.profile;
    int16_t& rescaleLeft = p.rescaleLeft;
    profile = (chart->kindFlags & kProfileKind) != 0;
    rescaleLeft = rescaleY;
    if (profile) {
        if (left.placement == 0) rescaleLeft = 1;
        takeProfileTitles(chart, setTitle, rescaleLeft);
        if (left.placement == 0 && !layOutProfileAxes(chart)) {
            p.result = 1; // the error bit tells
            return false;
        }
    }
    return true;
}

// 6. A new left Y axis; 7. its value mode.
void setUpLeftAxis(RangesPass& p) {
    Chart* chart = p.chart;
    ChartAxis& left = p.chart->axes[3];
    const bool turned = p.turned;
    const int16_t alignment = p.turned ? 4 : 2;
    const double yDefault = p.yDefault;
    bool& profile = p.profile;
    int16_t& rescaleLeft = p.rescaleLeft;
    if (chart->leftYInUse && left.placement == 0 && !profile) {
        left.placement = 4;
        rescaleLeft = 1;
        if (yDefault > 0) left.length = yDefault;
        left.tickSets[0].flags |= kGridSetOn;
        if (chart->layoutMode & kAngleModes) {
            left.length /= 2;
            left.tickSets[0].line.packed = linebits::withLineType(left.tickSets[0].line.packed, 3);
            left.tickLength = -2 * left.tickLength;
            left.minorTickLength = left.tickLength / 2;
            left.flags |= kAngleTicks;
        }
        if (turned) left.flags &= ~kMirrored;
        if (chart->kindFlags & kTicksOnAllSides) left.tickSets[0].flags &= ~kGridSetOn;
        left.labels.style.charStyle.alignment = alignment;
        left.labels2.style.charStyle.alignment = alignment;
    }
    // 7.
    left.valueMode = chart->layoutMode;
}

// 8. A new right Y axis.
void setUpRightAxis(RangesPass& p) {
    Chart* chart = p.chart;
    const int16_t rescaleY = p.rescaleY;
    ChartAxis& right = p.chart->axes[4];
    const bool turned = p.turned;
    const int16_t alignment = p.turned ? 4 : 2;
    const double yDefault = p.yDefault;
    int16_t& rescaleRight = p.rescaleRight;
    rescaleRight = rescaleY;
    if (chart->rightYInUse && right.placement == 0) {
        right.placement = 5;
        rescaleRight = 1;
        if (yDefault > 0) right.length = yDefault;
        if (chart->leftYInUse) right.tickSets[0].flags &= ~kGridSetOn;
        right.flags = (right.flags | kRightYBits) & ~kRightYCleared;
        if (turned) right.flags &= ~kMirrored;
        if (chart->kindFlags & kTicksOnAllSides) right.tickSets[0].flags &= ~kGridSetOn;
        right.labels.style.charStyle.alignment = alignment;
        right.labels2.style.charStyle.alignment = alignment;
    }
}

// 9. and 10. The left and right Y ranges.
bool rangeYAxes(RangesPass& p) {
    Chart* chart = p.chart;
    const ColumnTypeCounts* counts = p.counts;
    AxisTitleFromColumn setTitle = p.setTitle;
    ChartAxis& left = p.chart->axes[3];
    ChartAxis& right = p.chart->axes[4];
    const bool again = p.again;
    bool& failed = p.failed;
    const uint32_t flags = p.flags;
    const bool countAxes = p.countAxes;
    bool& profile = p.profile;
    int16_t& rescaleLeft = p.rescaleLeft;
    int16_t& rescaleRight = p.rescaleRight;
    const bool newlySpectrum = (chart->kindFlags & kNewSpectrum) && !(chart->previousKindFlags & kNewSpectrum);
    if (chart->leftYInUse && !profile && !countAxes && !newlySpectrum)
        takeTitle(chart, &left, setTitle, kTypeY, rescaleLeft, (chart->kindFlags & kPeriodogram) != 0);
    if (chart->rightYInUse && ((flags & layoutflag::stacked) || !countAxes))
        takeTitle(chart, &right, setTitle, kTypeRightY, rescaleRight);
    if (chart->leftYInUse && profile) {
        if (!rangeProfileAxes(chart, rescaleLeft)) return false;
    } else if (chart->leftYInUse && (rescaleLeft || again)) {
        if (countAxes)
            computeCountAxisRange(chart, &left, 1, rescaleLeft, setTitle);
        else if (!computeYAxisRange(chart, &left, kTypeY, counts, rescaleLeft))
            failed = true;
        else
            layOutAxisTitle(chart, &left, setTitle, kTypeY, rescaleLeft);
    }
    // 10. Right Y range.
    if (chart->rightYInUse && (rescaleRight || again)) {
        if ((flags & layoutflag::stacked) || !countAxes) {
            if (!computeYAxisRange(chart, &right, kTypeRightY, counts, rescaleRight))
                failed = true;
            else
                layOutAxisTitle(chart, &right, setTitle, kTypeRightY, rescaleRight);
        } else {
            computeCountAxisRange(chart, &right, 0, rescaleRight, setTitle);
        }
    }
    return true;
}

// 11. The depth axes.
bool rangeDepthAxes(RangesPass& p) {
    Chart* chart = p.chart;
    const ColumnTypeCounts* counts = p.counts;
    // The depth axis of a flat chart given a kind in depth is scaled to its
    // data as a new chart's is: it kept the limits it was made with, and
    // counted nine curves where there were three.
    const int16_t rescaleY = p.rescaleY || p.newDepth ? 1 : 0;
    AxisTitleFromColumn setTitle = p.setTitle;
    ChartAxis* axes = p.chart->axes;
    ChartAxis& z = p.chart->axes[19];
    const bool again = p.again;
    bool& failed = p.failed;
    const uint32_t flags = p.flags;
    if (chart->kindFlags & kTwoDepthAxes) {
        ChartAxis& z2 = axes[20];
        int16_t rescale = (chart->stateFlags & chartstate::rescaleZ) ? 1 : 0;
        if ((chart->zInUse || chart->z2InUse) && z2.placement == 0) {
            z2.placement = 1;
            rescale = 1;
        }
        if (!(flags & layoutflag::noZColumns)) {
            if (chart->zInUse == 1 && chart->z2InUse == 0) takeTitle(chart, &z2, setTitle, kTypeZ, rescale);
            if (chart->z2InUse == 1 && chart->zInUse == 0) takeTitle(chart, &z2, setTitle, kTypeZ2, rescale);
            if (rescale || again) {
                emptyDataRange(&z2);
                for (int32_t n = 1; n <= chart->layoutCurveCount; ++n) {
                    const ChartCurve& c = curveSlot(chart, n);
                    if (c.zColumn > 1) widenByColumn(chart, &z2, columnType(chart, c.zColumn), c.zColumn);
                }
                if (!hasDataRange(&z2)) return false;
                if (rescale) takeDataRangeAsLimits(&z2);
            }
            if (z2.scaleTransform != 0 && (z2.minimum <= 0 || z2.maximum <= 0)) z2.scaleTransform = 0;
        }
    } else if (chart->zInUse && !(flags & layoutflag::noZColumns)) {
        if (rescaleY || again) computeSimpleAxisRange(chart, &z, kTypeZ, counts, rescaleY);
        if (rescaleY && z.maximum - z.minimum < kNarrowest) z.maximum = z.minimum + 5e-300;
        if (chart->kindFlags & kAngularZ) {
            if (z.minimum < 0) {
                showMessage(ids::analysis::valuesBelowZero, 1,
                            tableColumnOf(chart->dataStore, findColumnOfType(chart, kTypeZ)));
                failed = true;
            }
            z.minimum = 0;
        } else {
            takeTitle(chart, &z, setTitle, kTypeZ, rescaleY);
        }
        if (failed) return false;
        if (rescaleY) {
            int32_t count = 0;
            collectAxisDateFormats(chart, &z, kTypeZ, &count);
        }
    } else if (chart->zInUse) {
        // Curve numbers into the depth. The limits were put in their
        // reversed order by the range step when it rescaled; swapping them
        // again on every computation would turn a reversed axis around
        // each time it is drawn.
        if (rescaleY || again) {
            computeSimpleAxisRange(chart, &z, -1, counts, rescaleY);
            if (rescaleY) mergeXDateFormats(chart, &z);
        }
    }
    return true;
}

// 13. A new bottom X axis; 14. the angle units of a polar chart.
void setUpBottomAxis(RangesPass& p) {
    Chart* chart = p.chart;
    const int16_t rescaleX = p.rescaleX;
    ChartAxis& bottom = p.chart->axes[0];
    const int16_t alignment = p.turned ? 4 : 2;
    const double xDefault = p.xDefault;
    const uint32_t flags = p.flags;
    int16_t& rescaleBottom = p.rescaleBottom;
    rescaleBottom = rescaleX;
    if (chart->bottomXInUse && bottom.placement == 0) {
        bottom.placement = 1;
        rescaleBottom = 1;
        if (xDefault > 0) bottom.length = xDefault;
        if ((flags & layoutflag::rowNumbers) && (flags & layoutflag::bars) &&
            !(chart->templateCurve.options & kNoBarLabels)) {
            bottom.flags |= kBarLabels;
            bottom.labelDistance += bottom.tickLength;
            bottom.labelDistance2 = bottom.labelDistance;
        }
        if (flags & layoutflag::rowNumbers) bottom.minorStep = 0;
        bottom.labels.style.charStyle.alignment = alignment;
        bottom.labels2.style.charStyle.alignment = alignment;
        bottom.tickSets[0].flags &= ~kGridSetOn;
        if ((chart->kindFlags & kTicksOnAllSides) ||
            ((chart->kindFlags & kProfileKind) && (chart->kindFlags & 0x40000)))
            bottom.tickSets[0].flags |= kGridSetOn;
        // The angle axis of a new polar chart: the rays of its grid, in the
        // dotted line of the radius axis's circles (drawn only when the
        // chart draws its grid of circles and rays).
        if (chart->layoutMode & kAngleModes) {
            bottom.tickSets[0].flags |= kGridSetOn;
            bottom.tickSets[0].line.packed = linebits::withLineType(bottom.tickSets[0].line.packed, 3);
        }
    }
    // 14. The angle units of a polar chart.
    bottom.valueMode = chart->layoutMode;
    if (const double full = fullCircle(chart->layoutMode); full > 0 && (chart->layoutMode & kAngleModes)) {
        bottom.minimum = 0;
        bottom.maximum = full;
        setDataRange(&bottom, 0, full);
    }
}

// 15. A new top X axis.
void setUpTopAxis(RangesPass& p) {
    Chart* chart = p.chart;
    const int16_t rescaleX = p.rescaleX;
    ChartAxis& topX = p.chart->axes[1];
    const int16_t alignment = p.turned ? 4 : 2;
    const double xDefault = p.xDefault;
    int16_t& rescaleTop = p.rescaleTop;
    rescaleTop = rescaleX;
    if (chart->topXInUse && topX.placement == 0) {
        topX.placement = 2;
        rescaleTop = 1;
        if (xDefault > 0) topX.length = xDefault;
        topX.tickSets[0].flags &= ~kGridSetOn;
        if (chart->kindFlags & kTicksOnAllSides) topX.tickSets[0].flags |= kGridSetOn;
        topX.labels.style.charStyle.alignment = alignment;
        topX.labels2.style.charStyle.alignment = alignment;
    }
}

// The text of a title or a column's name without its markup tags; false
// when memory ran out.
bool plainTextOf(const char* text, std::string* plain) {
    char* stripped = markupToPlainText(text);
    if (!stripped) return false;
    *plain = stripped;
    if (stripped != text) freeMem(stripped);
    return true;
}

// The axis of a chart whose classes are its columns (a box plot) shows
// them all, each named at its tick, and a new chart of such a kind has no
// title there: a column's name that the axis carries from another kind
// (lines over "Zeit s" given a box plot kept "Zeit s" over the classes of
// the other columns) goes, as a column's name is renewed on other axes. A
// title of the user's own stays, and so does one kept against the column
// names. (The names are not renewed for this: the user's names of the
// curves stay too.)
void dropColumnTitle(Chart* chart, ChartAxis* axis) {
    std::string title;
    if (!(axis->flags & kAxisTitleFromColumns) || !axis->titleText || !*axis->titleText ||
        !plainTextOf(axis->titleText, &title))
        return;
    const ChartDataStore& s = chart->dataStore;
    for (int32_t c = 0; c <= s.columns && s.columnNames; ++c) {
        std::string name;
        if (!s.columnNames[c] || !plainTextOf(s.columnNames[c], &name) || name != title) continue;
        freeMem(axis->titleText);
        axis->titleText = nullptr;
        return;
    }
}

// 16. X ranges.
void rangeXAxes(RangesPass& p) {
    Chart* chart = p.chart;
    const ColumnTypeCounts* counts = p.counts;
    AxisTitleFromColumn setTitle = p.setTitle;
    ChartAxis& bottom = p.chart->axes[0];
    ChartAxis& topX = p.chart->axes[1];
    const bool again = p.again;
    const uint32_t flags = p.flags;
    const bool countAxes = p.countAxes;
    int16_t& rescaleBottom = p.rescaleBottom;
    int16_t& rescaleTop = p.rescaleTop;
    if (countAxes && setTitle && (rescaleBottom || (chart->stateFlags & kTitleBits))) dropColumnTitle(chart, &bottom);
    if (flags & layoutflag::rowNumbers) {
        if (rescaleBottom || again) {
            const int16_t type =
                countAxes ? ((chart->templateCurve.options & kTwoFewerCurves) ? int16_t{-2} : int16_t{-1}) : 0;
            computeXAxisRange(chart, &bottom, type, counts, rescaleBottom);
            if (rescaleBottom) mergeXDateFormats(chart, &bottom);
        }
        // The axis of the rows names the X column the chart holds. Without
        // one it counts the rows: no value column is its title (the first
        // column is the first curve's, drawn against the axis of values),
        // but the name of the rows, the corner cell of the table (name 0 of
        // the store), or none. Where the columns are the categories (box
        // plots), the axis shows them all: the name of the first, or of
        // the X column drawn as one of the boxes, does not title it. Where
        // the rows are the curves, the columns stand along the axis named
        // at their ticks: the name of the first row is no title of it.
        const ChartDataStore& s = chart->dataStore;
        const int32_t xColumn = findColumnOfType(chart, kTypeX);
        const int32_t titled = xColumn > 0 ? xColumn : 0;
        if (setTitle && !countAxes && (rescaleBottom || (chart->stateFlags & kTitleBits))) {
            if (drawsRowCurves(chart))
                setTitle(chart, "", &bottom);
            else if (s.columnNames && s.columns >= titled && s.columnNames[titled])
                setTitle(chart, s.columnNames[titled], &bottom);
            else if (!xColumn && bottom.titleText && *bottom.titleText)
                setTitle(chart, "", &bottom); // a column's name taken before goes
        }
    } else {
        if (chart->bottomXInUse && !countAxes) takeTitle(chart, &bottom, setTitle, kTypeX, rescaleBottom);
        if (chart->topXInUse) takeTitle(chart, &topX, setTitle, kTypeTopX, rescaleTop);
        if (chart->bottomXInUse && (rescaleBottom || again)) {
            computeXAxisRange(chart, &bottom, kTypeX, counts, rescaleBottom);
            layOutAxisTitle(chart, &bottom, setTitle, kTypeX, rescaleBottom);
        }
        if (chart->topXInUse && (rescaleTop || again)) {
            computeXAxisRange(chart, &topX, kTypeTopX, counts, rescaleTop);
            layOutAxisTitle(chart, &topX, setTitle, kTypeTopX, rescaleTop);
        }
    }
}

// 17. The X ranges handed to the curves.
void handXRangesToCurves(RangesPass& p) {
    Chart* chart = p.chart;
    ChartAxis* axes = p.chart->axes;
    ChartAxis& bottom = p.chart->axes[0];
    ChartAxis& topX = p.chart->axes[1];
    int16_t& rescaleBottom = p.rescaleBottom;
    int16_t& rescaleTop = p.rescaleTop;
    const bool bottomRescaled = chart->bottomXInUse && rescaleBottom;
    const bool topRescaled = chart->topXInUse && rescaleTop;
    if (!bottomRescaled && !topRescaled) return;
    ChartCurve& t = chart->templateCurve;
    if (bottomRescaled) {
        double low = 0, high = 0;
        if ((bottom.valueMode & kAngleModes) && getColumnTypeRange(kTypeX, chart, &low, &high, 0)) {
            t.shapeValues[6] = low;
            t.shapeValues[7] = high;
        } else {
            t.shapeValues[6] = bottom.minimum;
            t.shapeValues[7] = bottom.maximum;
        }
        t.shapeValues[11] = t.shapeValues[7];
    }
    if (topRescaled) {
        if (!chart->bottomXInUse) {
            t.shapeValues[6] = topX.minimum;
            t.shapeValues[7] = topX.maximum;
        } else {
            t.shapeValues[6] = std::min(t.shapeValues[6], topX.minimum);
            t.shapeValues[7] = std::max(t.shapeValues[7], topX.maximum);
        }
        t.shapeValues[11] = t.shapeValues[7];
    }
    if (t.curveWord1 == 0) {
        const int32_t rows = chart->dataStore.rows;
        const int32_t memory = rows > 0 ? static_cast<int32_t>(5 * std::log10(static_cast<double>(rows))) : 0;
        t.curveWord1 = static_cast<decltype(t.curveWord1)>(std::max(memory, 3));
    }
    for (int32_t n = 1; n <= chart->layoutCurveCount; ++n) {
        ChartCurve& c = curveSlot(chart, n);
        const ChartAxis* x = c.xAxis >= 1 && c.xAxis <= kChartAxisCount ? &axes[c.xAxis - 1] : nullptr;
        if (x && x->placement && !(x->valueMode & kAngleModes)) {
            c.shapeValues[6] = x->minimum;
            c.shapeValues[7] = x->maximum;
        } else {
            c.shapeValues[6] = t.shapeValues[6];
            c.shapeValues[7] = t.shapeValues[7];
        }
        c.shapeValues[11] = c.shapeValues[7];
        c.curveWord1 = t.curveWord1;
    }
}

} // namespace

int16_t computeAxisRanges(Chart* chart, const ColumnTypeCounts* counts, int16_t rescaleX, int16_t rescaleY,
                          AxisTitleFromColumn setTitle) {
    ChartAxis* axes = chart->axes;
    // 1. The default lengths of the two directions.
    RangesPass p{.chart = chart,
                 .counts = counts,
                 .rescaleX = rescaleX,
                 .rescaleY = rescaleY,
                 .setTitle = setTitle,
                 .turned = (chart->stateFlags & chartstate::turned) != 0,
                 .again = recomputing(chart),
                 .xDefault = std::max(getAxisChainOffset(axes, &axes[0]), getAxisChainOffset(axes, &axes[1])),
                 .yDefault = std::max(getAxisChainOffset(axes, &axes[3]), getAxisChainOffset(axes, &axes[4]))};
    placeBarsOnBottomAxis(p);
    p.flags = chart->layoutFlags;
    p.countAxes = (p.flags & (layoutflag::columnsAsValues | layoutflag::columnsAsValues2)) != 0;
    setUpDepthAndUnusedAxes(p);
    if (!takeProfileAxes(p)) return p.result;
    setUpLeftAxis(p);
    setUpRightAxis(p);
    if (!rangeYAxes(p) || !rangeDepthAxes(p)) return p.result;
    // 12.
    if (p.failed) return 0;
    setUpBottomAxis(p);
    setUpTopAxis(p);
    rangeXAxes(p);
    handXRangesToCurves(p);
    return 1;
}
