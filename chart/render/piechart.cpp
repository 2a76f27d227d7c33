#include "chart/render/piechart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>
#include <vector>

#include "chart/layout/autoscale.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/chartcolumns.h"
#include "chart/layout/chartextents.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/markupbuild.h"
#include "chart/layout/prepass.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/resultcells.h"
#include "chart/layout/scene3d.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/piefields.h"
#include "chart/render/pielabels.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/numbers.h"
#include "framework/base/ownedstring.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

constexpr int16_t kPieChartRegistryParent = 20000;
constexpr uint32_t kLegendSamples = 0x4600810;
constexpr int32_t kSectorFlags = 0x20194;
constexpr double kDegree = std::numbers::pi / 180.0;
// Stamps of charts whose legend and reference follow older rules.
constexpr int16_t kOldLegendStamp = 43;
constexpr int16_t kOldReferenceStamp = 57;

bool isPieChartValue(double v) { return std::isfinite(v); }

int32_t firstColumnOfType(const ChartDataStore& store, double type) {
    for (int32_t c = 1; store.cells && c <= store.columns; ++c)
        if (store.cells[0][c] == type) return c;
    return 0;
}

// The working memory of one computation, released on every way out; the
// values of the columns converted to percentages are put back exactly.
struct PieWork {
    Chart* chart;
    double* values = nullptr;
    PieSector* sectors = nullptr;
    int32_t sectorCount = 0;
    struct Saved {
        int32_t column;
        std::vector<double> cells;
    };
    std::vector<Saved> converted;

    explicit PieWork(Chart* c) : chart(c) {}
    PieWork(const PieWork&) = delete;
    PieWork& operator=(const PieWork&) = delete;
    ~PieWork() {
        ChartDataStore& store = chart->dataStore;
        for (const Saved& s : converted)
            for (int32_t r = 1; r <= store.rows; ++r) store.cells[r][s.column] = s.cells[static_cast<size_t>(r)];
        if (sectors)
            for (int32_t k = 0; k <= sectorCount; ++k) freeMem(sectors[k].name);
        freeMem(sectors);
        freeMem(values);
    }
};

int16_t outOfMemoryPieChart(Chart* chart) {
    chart->stateFlags |= chartstate::error;
    return 0;
}

// Percentages: every value of the rows where both columns hold one is
// divided by 1/100 of its column's total; a column of total 0 stays.
bool convertToPercentages(PieWork& work, int32_t sizeColumn, int32_t heightColumn) {
    ChartDataStore& store = work.chart->dataStore;
    auto both = [&](int32_t r) {
        return isPieChartValue(store.cells[r][sizeColumn]) &&
               (!heightColumn || isPieChartValue(store.cells[r][heightColumn]));
    };
    for (int32_t column : {sizeColumn, heightColumn}) {
        if (!column) continue;
        double total = 0;
        for (int32_t r = 1; r <= store.rows; ++r)
            if (both(r)) total += store.cells[r][column];
        if (total == 0 || !std::isfinite(total)) continue;
        PieWork::Saved saved{column, std::vector<double>(static_cast<size_t>(store.rows) + 1)};
        for (int32_t r = 1; r <= store.rows; ++r) saved.cells[static_cast<size_t>(r)] = store.cells[r][column];
        work.converted.push_back(std::move(saved));
        for (int32_t r = 1; r <= store.rows; ++r)
            if (both(r)) store.cells[r][column] /= total / 100.0;
    }
    return true;
}

// The set-up of a first computation, and of a change of kind.
void setUpFirstComputation(Chart* chart, int16_t tilt, double r, bool kindChanged) {
    chart->axes[0].placement = 0;
    chart->axes[3].placement = 0;
    setViewExtents(chart, 10, 7, 20);
    setViewAngles(chart, tilt, 0, 0);
    ChartView& view = chart->view;
    view.set1[0] = 0;
    view.set1[1] = -30 * 10000.0;
    view.set1[2] = 42 * 10000.0;
    view.set1[3] = 70;
    chart->valueBoxes[0].words[1] = 1; // legendColumns
    if (!kindChanged) return;
    pieGap(chart) = 0.3;
    pieThickness(chart) = r / 4;
    pieKindOption(chart) = 3600;
    pieHoleDiameter(chart) = 0; // a pie is whole; its settings page gives it a hole
    pieLabelDistance(chart) = 130;
    pieLegendWord(chart) = piebits::labelsInColumns;
    chart->legendStyle.charStyle.size = 14000;
}

// A new pie writes its labels into side columns 1.6 radii from its centre,
// each as wide as its name: the pie takes the middle half of the square it
// was given, so that the columns stay within the chart's place (from the
// whole square the right column stood beyond the edge of a narrow page).
// Its thickness follows the new radius. Done once, when the first
// computation of the kind has its data.
void fitSquareBetweenColumns(Chart* chart, bool heightAxis) {
    ChartAxis& square = chart->axes[0];
    if (!std::isfinite(square.length) || !(square.length > 0)) return;
    square.originX += square.length / 4;
    square.originY += square.length / 4;
    square.length /= 2;
    const double r = square.length / 2;
    pieThickness(chart) = r / 4;
    if (heightAxis) chart->axes[3].length = pieThickness(chart);
}

// The height axis of a solid pie with a height column. 0 when the column's
// range cannot be had.
int16_t setUpHeightAxis(Chart* chart, int32_t heightColumn) {
    ChartAxis& axis = chart->axes[3];
    if (axis.placement == 0) {
        axis.placement = 4;
        const auto type = static_cast<int16_t>(chart->dataStore.cells[0][heightColumn]);
        double low = 0, high = 0;
        if (!getColumnTypeRange(type, chart, &low, &high, 0)) return 0;
        axis.minimum = low;
        axis.maximum = high;
        axis.length = pieThickness(chart);
        axis.offset = chart->axes[0].offset;
        checkAxisScale(&axis, "X");
        double step = 0;
        autoscaleAxis(chart, &axis, &step);
    } else {
        axis.length = pieThickness(chart);
    }
    return 1;
}

// The height column's name as the title of a solid pie, in the title style
// of axis 4, standing clear above the pie as the view will draw it. A text
// keeps its size and stands upright on the page from its projected corner;
// the corner is placed so that, turned about the scene's centre, it lies at
// the centre's depth, where every projection leaves a point where it is:
// half its width left of the middle of the drawn pie and half its height
// above the drawn pie's top. Its whole box then stands above the pie and
// centred on it, whatever the tilt, the turn and the projection, and the
// scene's box, which the chart's titles stand around, takes it in. (At the
// pie's own height it stood over its sectors: in the pie's centre when
// seen from above.) Written last, when the scene's box and its centre are
// settled: the legend's layout moves them.
void writeHeightTitle(Chart* chart, int32_t heightColumn, int32_t pieX, int32_t pieY, int32_t pieZ) {
    const ChartDataStore& store = chart->dataStore;
    const char* name = store.columnNames ? store.columnNames[heightColumn] : nullptr;
    if (!name || !*name) return;
    ChartAxis& axis = chart->axes[3];
    int32_t w = 0, h = 0;
    if (!measureTextExtent(chart, name, &axis.titleStyle, &w, &h, 1)) return;
    int64_t x = int64_t{pieX} - w / 2, y = int64_t{pieY} + h / 2 + 2, z = pieZ;
    int32_t matrix[9];
    int32_t centre[2];
    ExtentBox drawn{}, flat{};
    if (computeRotationMatrix(chart, matrix) && findSceneCentre(chart, centre) &&
        measureDrawnScene(chart, &drawn, &flat)) {
        // The corner about the centre as turned, and back through the turn
        // (its matrix is orthonormal: the way back is its transpose).
        const double turned[3] = {(double(drawn.minX) + drawn.maxX - w) / 2 - centre[0],
                                  double(drawn.maxY) + h / 2.0 + 2 - centre[1], 0};
        double world[3];
        for (int j = 0; j < 3; ++j)
            world[j] =
                (turned[0] * matrix[3 * j] + turned[1] * matrix[3 * j + 1] + turned[2] * matrix[3 * j + 2]) / 16384.0;
        x = centre[0] + std::llround(world[0]);
        y = centre[1] + std::llround(world[1]);
        z = std::llround(world[2]);
    }
    const auto clamp = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, kMinDrawingCoord, kMaxDrawingCoord));
    };
    setElementId(chart, 4, 0);
    registerElement(chart, 4, 0, 3, 0, kPieChartRegistryParent);
    setAttributeRecord(chart, &axis.titleStyle.frame);
    emitStyledText(chart, clamp(x), clamp(y), clamp(z), w, h, name, &axis.titleStyle,
                   static_cast<uint16_t>(axis.titleStyle.flags), 0);
}

// The chart's data written to its result table: the row names, the value
// column and the second column.
int16_t writePieResults(Chart* chart, int32_t first, int32_t second) {
    if (!writeColumnCells(chart, 0, 0, 0, nullptr, nullptr, 0, 0)) return 0;
    ++chart->resultColumn;
    const ChartDataStore& store = chart->dataStore;
    for (int32_t column : {first, second}) {
        if (!column) continue;
        const char* name = store.columnNames ? store.columnNames[column] : nullptr;
        const auto type = static_cast<int16_t>(store.cells[0][column]);
        if (!writeColumnCells(chart, column, type, chart->resultColumn, name ? name : "", nullptr, 0, 0)) return 0;
        ++chart->resultColumn;
    }
    return 1;
}

// The fill angle of a hatch that follows the sector.
void followSector(ChartCurve& slot, double mid) {
    if (!(slot.options5 & piebits::fillFollowsSector)) return;
    const int kind = slot.fill2.kind & 0x07;
    const double m = std::fmod(mid, 360.0);
    if (kind == 3)
        slot.fill2.angle = static_cast<int16_t>((static_cast<int32_t>(std::lround(m)) + 90) % 360);
    else if (kind == 4)
        slot.fill2.angle = static_cast<int16_t>(static_cast<int32_t>(std::lround(m + 180)) % 360);
}

// The legend entry of a sector (rows above 32 get none of their own).
int16_t emitSectorLegend(Chart* chart, const PieSector& s, double shownValue) {
    const int32_t slotNo = pieSlotOf(s.row);
    ChartCurve& slot = chart->slots[slotNo];
    if (!slot.legendText) {
        char suffix[kNumberTextSize + 16] = "";
        if (pieValueShown(slot)) {
            char number[kNumberTextSize];
            formatDouble(number, shownValue, slot.valueLabels.decimals, 0, 0);
            std::snprintf(suffix, sizeof suffix, "/sn/u0 %s%s", number,
                          (slot.options3 & piebits::percentSign) ? "/sn/u0%" : "");
        }
        char* text = nullptr;
        if (!joinMarkupTexts(&text, s.name ? s.name : "", suffix, chart->legendStyle))
            return outOfMemoryPieChart(chart);
        slot.legendText = text;
    }
    if (s.row > 32) return 1;
    return emitLegendEntry(chart, s.row, kLegendSamples, nullptr);
}

// What the steps of computePie share: the columns of sizes and heights,
// the working memory, the rows taken and their total, and the pie's size,
// centre and gap as the steps settle them.
struct PiePass {
    Chart* chart;
    int16_t separated;
    int16_t solid;
    int32_t first = 0;  // the first column of values
    int32_t second = 0; // the column of sizes of a solid pie with heights
    int32_t sizeColumn = 0;
    int32_t heightColumn = 0;
    PieWork* work = nullptr;
    double r = 0;   // the radius
    double gap = 0; // the gap between separated sectors, degrees
    double thickness = 0;
    bool kindChanged = false;
    bool firstComputation = false;
    int32_t n = 0;    // the sectors
    double total = 0; // the sum of their sizes
    double hole = 0;  // the radius of the hole
    double cx = 0, cy = 0, cz = 0;
    int32_t pieX = 0, pieZ = 0;
};

// The columns of the pie: the first of sizes (or of values of the second
// kind) and, for a solid pie, the column of heights. False with the
// message when there is no data.
bool findPieColumns(PiePass& p) {
    const ChartDataStore& store = p.chart->dataStore;
    int32_t& first = p.first;
    int32_t& second = p.second;
    first = firstColumnOfType(store, 1);
    second = 0;
    if (first) {
        if (p.solid) second = firstColumnOfType(store, 2);
    } else if ((first = firstColumnOfType(store, 8)) != 0 && p.solid) {
        second = firstColumnOfType(store, 9);
    }
    if (!first || store.rows < 1) {
        reportNoData();
        return false;
    }
    p.sizeColumn = second ? second : first;
    p.heightColumn = second ? first : 0;
    return true;
}

// The values and sectors of every row, with the room the labels take
// past the last; false when memory ran out.
bool allocatePieWork(PiePass& p) {
    PieWork& work = *p.work;
    const int32_t room = p.chart->dataStore.rows + 3;
    work.values = static_cast<double*>(allocMem(room * static_cast<int32_t>(sizeof(double))));
    work.sectors = static_cast<PieSector*>(allocMem(room * static_cast<int32_t>(sizeof(PieSector))));
    return work.values && work.sectors;
}

// The scene, the first computation's set-up, the kind's angle, the gap,
// the height axis and the thickness; false when the height axis failed.
bool setUpPieScene(PiePass& p, int16_t tilt) {
    Chart* chart = p.chart;
    const int16_t solid = p.solid;
    double& gap = p.gap;
    setDrawFlags(chart, 8);
    setPrimitiveLevel(chart, 255);
    const int16_t sceneSwitch = solid ? 1 : 0;
    setDrawFlags(chart, solid ? 4 : 0x400);
    chart->view.workWords[0] = chart->view.workWords[1] = sceneSwitch;
    ChartAxis& square = chart->axes[0];
    p.r = square.length / 2;

    p.kindChanged = chart->kindFlags != chart->previousKindFlags;
    if (square.placement == 0 || p.kindChanged) setUpFirstComputation(chart, tilt, p.r, p.kindChanged);
    p.firstComputation = square.placement == 0;
    pieKindOption(chart) = std::clamp<int16_t>(pieKindOption(chart), 225, 3600);
    gap = p.separated ? pieGap(chart) * 10 : 0;
    if (!std::isfinite(gap) || gap < 0) gap = 0;

    if (p.heightColumn && !setUpHeightAxis(chart, p.heightColumn)) return false;
    p.thickness = pieThickness(chart);
    return true;
}

// The rows in order; a row without size (or height) is skipped. False
// with the message when no row is left or too many are.
bool collectPieRows(PiePass& p) {
    const ChartDataStore& store = p.chart->dataStore;
    PieWork& work = *p.work;
    const int32_t sizeColumn = p.sizeColumn, heightColumn = p.heightColumn;
    int32_t& n = p.n;
    double& total = p.total;
    n = 0;
    total = 0;
    for (int32_t row = 1; row <= store.rows; ++row) {
        const double size = store.cells[row][sizeColumn];
        if (!isPieChartValue(size) || (heightColumn && !isPieChartValue(store.cells[row][heightColumn]))) continue;
        ++n;
        work.values[n] = std::fabs(size);
        work.sectors[n].row = row;
        total += work.values[n];
    }
    if (n == 0 || !(total > 0) || !std::isfinite(total)) {
        reportNoData();
        return false;
    }
    if (n > kMostPieSectors) {
        showMessage(ids::analysis::tooManyRows, 1, kMostPieSectors);
        return false;
    }
    work.sectorCount = n;
    return true;
}

// The reference total, the hole and the radius (shrunk with the total for
// a pie of proportional area) and the centre.
void sizePie(PiePass& p) {
    Chart* chart = p.chart;
    ChartAxis& square = chart->axes[0];
    const double total = p.total;
    double& r = p.r;
    double& hole = p.hole;
    if (p.firstComputation) {
        if (p.n == 1) pieLegendWord(chart) |= piebits::oneValue;
        pieReferenceValue(chart) = total;
        square.placement = 1;
        if (p.kindChanged) {
            fitSquareBetweenColumns(chart, p.heightColumn != 0);
            r = square.length / 2;
            p.thickness = pieThickness(chart);
        }
    } else {
        pieHoleDiameter(chart) = std::clamp(pieHoleDiameter(chart), 0.0, std::max(square.length, 0.0));
    }
    if (chart->version < kOldReferenceStamp) pieReferenceValue(chart) = total;
    hole = pieHoleDiameter(chart) / 2;
    if (!std::isfinite(hole) || hole < 0) hole = 0;
    const double reference = pieReferenceValue(chart);
    if ((chart->stateFlags & piebits::areaProportional) && reference > 0) {
        const double f = std::sqrt(total / reference);
        r *= f;
        hole *= f;
    }
    p.cx = square.originX + r;
    p.cy = square.originY + r;
    p.cz = 0;
    p.pieX = toDrawingCoord(chart, p.cx);
    p.pieZ = toDrawingCoord(chart, p.cz);
    if (p.n == 1) pieLegendWord(chart) &= ~(piebits::labelsAround | piebits::labelsInColumns);
}

// The smallest sectors get 2 degrees; a gap wider than half a sector
// shrinks to it.
void widenSmallSectors(PiePass& p) {
    Chart* chart = p.chart;
    const double total = p.total;
    double& gap = p.gap;
    for (int32_t k = 1; k <= p.n; ++k) {
        double& v = p.work->values[k];
        if (v > 0 && v < total / 180) v = total / 180;
        if (p.separated && v > 0 && 180.0 * v / total <= gap) {
            gap = 180.0 * v / total - 0.5;
            pieGap(chart) = gap / 10;
        }
    }
    if (gap < 0) gap = 0;
}

// Each sector's angles, its centre moved out by a separated pie's gap, its
// height and its name, stored for drawing; false when memory ran out.
bool storePieSectors(PiePass& p) {
    Chart* chart = p.chart;
    const ChartDataStore& store = chart->dataStore;
    PieWork& work = *p.work;
    const int32_t n = p.n;
    const double r = p.r, gap = p.gap, cx = p.cx, cy = p.cy, cz = p.cz;
    double sum = 0;
    for (int32_t k = 1; k <= n; ++k) sum += work.values[k];
    const double covered = pieKindOption(chart) / 10;
    double start = pieStartAngle(chart) / 10.0;
    if (start < 1) start = std::fmod(start, 360.0) + 360.0;
    const int16_t sense = pieSense(chart);
    const ChartAxis& heightAxis = chart->axes[3];
    for (int32_t k = 1; k <= n; ++k) {
        const double value = work.values[k];
        const double angle = covered * value / sum;
        double a0 = sense == 1 ? start : start - angle;
        double a1 = sense == 1 ? start + angle : start;
        const double mid = (a0 + a1) / 2;
        double x = cx, z = cz;
        // A sector that is the whole pie has no neighbour to stand apart
        // from: it stays the whole disc (half its angle would be 180
        // degrees, whose sine sent it off toward infinity).
        if (p.separated && value > 0 && value < sum) {
            const double endX = r * std::cos(a1 * kDegree), endZ = r * std::sin(a1 * kDegree);
            const double gapX = r * std::cos((a1 - gap / 2) * kDegree), gapZ = r * std::sin((a1 - gap / 2) * kDegree);
            const double chord = std::hypot(endX - gapX, endZ - gapZ);
            const double e = chord / std::max(std::sin(angle / 2 * kDegree), 1e-300);
            x += e * std::cos(mid * kDegree);
            z -= e * std::sin(mid * kDegree);
            a0 += gap / 2;
            a1 -= gap / 2;
        }
        double height = p.thickness;
        if (p.heightColumn) {
            const double span = heightAxis.maximum - heightAxis.minimum;
            const double hv = store.cells[work.sectors[k].row][p.heightColumn];
            if (span != 0 && std::isfinite(span)) height = p.thickness * hv / span;
        }
        // The sector keeps the value of its row for its labels: a small
        // sector drawn wider than its share still reads its own value.
        const int32_t row = work.sectors[k].row;
        storeSector(work.sectors, x, cy, z, r, p.hole, p.solid ? height : 0, a0, a1, k, row,
                    std::fabs(store.cells[row][p.sizeColumn]));
        work.sectors[k].midAngle = mid;
        const char* name = store.rowNames ? store.rowNames[row] : nullptr;
        if (name && !setString(&work.sectors[k].name, name)) return false;
        start += sense * angle;
    }
    chart->templateCurve.options5 |= piebits::slotDrawn;
    return true;
}

// The sectors, each with its legend entry and pulled out by its own
// distance; false when one failed.
bool drawPieSectors(PiePass& p) {
    Chart* chart = p.chart;
    const ChartDataStore& store = chart->dataStore;
    PieWork& work = *p.work;
    const int16_t solid = p.solid;
    const bool legendEntries =
        !(pieLegendWord(chart) & (legendflag::off | piebits::labelsAround | piebits::labelsInColumns));
    for (int32_t k = 1; k <= p.n; ++k) {
        PieSector& s = work.sectors[k];
        const int32_t slotNo = pieSlotOf(s.row);
        ChartCurve& slot = chart->slots[slotNo];
        slot.yAxis = 4;
        slot.xAxis = 1;
        slot.yColumn = s.row;
        slot.options5 |= piebits::slotDrawn;
        if (chart->stateFlags & piebits::percentages)
            slot.options3 |= piebits::percentSign;
        else
            slot.options3 &= ~piebits::percentSign;
        const auto id = static_cast<int16_t>(slotNo + 21);
        setElementId(chart, solid ? static_cast<int16_t>(-id) : id, 0);
        setAttributes(chart, &slot.line2, &slot.fill2);
        const int32_t firstPrimitive = countRecords(chart->primitives, 0) + 1;
        if (!solid) followSector(slot, s.midAngle);
        if (!drawSector(chart, p.pieX, p.pieZ, k, work.sectors, solid ? s.topY : s.centreY, solid, 1.0)) return false;
        if (legendEntries && !emitSectorLegend(chart, s, store.cells[s.row][p.sizeColumn])) return false;
        const double pull = pullOutDistance(slot);
        if (!solid && pull != 0 && std::isfinite(pull))
            translatePrimitives3D(chart, pull * std::cos(s.midAngle * kDegree), 0,
                                  -pull * std::sin(s.midAngle * kDegree), firstPrimitive,
                                  countRecords(chart->primitives, 0));
    }
    return true;
}

// The extent of the pie.
void extendOverPie(const PiePass& p) {
    Chart* chart = p.chart;
    const int16_t solid = p.solid;
    const double r = p.r, cx = p.cx, cy = p.cy;
    setDrawFlags(chart, 8);
    setDrawFlags(chart, solid ? 0x400 : 0);
    const double t = chart->view.angles[0];
    const double h = solid ? p.thickness : 0;
    ExtentBox box{};
    box.minX = toDrawingCoord(chart, cx - r);
    box.maxX = toDrawingCoord(chart, cx + r);
    box.minY = toDrawingCoord(chart, cy - r * std::sin(t));
    box.maxY = toDrawingCoord(chart, cy + r * std::sin(t) + h * std::cos(t));
    box.minZ = box.maxZ = 0;
    if (solid && std::fabs(t - std::numbers::pi / 2) > 1e-9 && chart->primitives)
        accumulateItemExtents(chart->primitives, 1, countRecords(chart->primitives, 0), 0, &box, &box);
    unionExtent3D(&chart->textExtent, &box);
    unionExtent3D(&chart->plotExtent, &box);
    unionExtent3D(&chart->depthExtent, &box);
    setDrawFlags(chart, 4);
}

// The legend when it is shown, its entries let go otherwise.
void buildPieLegend(const PiePass& p) {
    Chart* chart = p.chart;
    const uint32_t word = pieLegendWord(chart);
    if ((word & (piebits::legendShown | piebits::legendShownToo)) ||
        ((word & piebits::legendShownOld) && chart->version < kOldLegendStamp))
        buildLegend(chart, 1, chart->dataStore.rows);
    else
        freeLegendEntries(chart);
}

// The sectors of a size registered as elements of the pie, and the pie.
void registerPieSectors(const PiePass& p) {
    Chart* chart = p.chart;
    const PieWork& work = *p.work;
    for (int32_t k = 1; k <= p.n; ++k)
        if (work.sectors[k].value > 0)
            registerElement(chart, static_cast<int16_t>(pieSlotOf(work.sectors[k].row) + 21), 0, 3, kSectorFlags,
                            kPieChartRegistryParent);
    registerElement(chart, kPieChartRegistryParent, 0, 0, 0, 0);
}

int16_t computePie(Chart* chart, int16_t separated, int16_t solid, int16_t tilt) {
    int16_t rescaleX = 0, rescaleY = 0;
    if (!prepareChart(chart, &rescaleX, &rescaleY)) return 0;
    PiePass p{.chart = chart, .separated = separated, .solid = solid};
    if (!findPieColumns(p)) return 0;

    PieWork work(chart);
    p.work = &work;
    if (!allocatePieWork(p)) return outOfMemoryPieChart(chart);
    if (!setUpPieScene(p, tilt)) return 0;
    if ((chart->stateFlags & piebits::percentages) && !convertToPercentages(work, p.sizeColumn, p.heightColumn))
        return outOfMemoryPieChart(chart);
    if (!collectPieRows(p)) return 0;
    sizePie(p);
    if ((chart->stateFlags & chartstate::resultsToTable) && !writePieResults(chart, p.first, p.second)) return 0;
    widenSmallSectors(p);
    if (!storePieSectors(p)) return outOfMemoryPieChart(chart);
    if (!drawPieSectors(p)) return 0;
    extendOverPie(p);
    buildPieLegend(p);
    if (!placePieLabels(chart, work.sectors, p.n, solid, p.pieX, p.pieZ)) return 0;
    if (p.heightColumn) writeHeightTitle(chart, p.heightColumn, p.pieX, toDrawingCoord(chart, p.cy), p.pieZ);
    registerPieSectors(p);
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}

} // namespace

int32_t pieSlotOf(int32_t row) {
    if (row <= 32) return row < 1 ? 1 : row;
    return (row - 1) % 32 + 1;
}

int16_t pieChart(Chart* chart, int16_t separated, int16_t solid, int16_t tilt) {
    try {
        return computePie(chart, separated, solid, tilt);
    } catch (const std::bad_alloc&) {
        return outOfMemoryPieChart(chart);
    }
}

int16_t renderPieChart(Chart* chart, int16_t variant, int16_t angle, int16_t split) {
    return pieChart(chart, variant, split, angle);
}
