/*
 * Draws one curve in two passes over its points, with the optional copy into the result table
 * between them. The first pass maps each point, puts down its marker and then the line from the
 * computed tip back to the point; the second only places row names. Both repeat the same mapping
 * and clipping test, so a point outside the axis rectangle gets neither. Line and fill attributes
 * are state of the chart, so they are selected again after the marker style has replaced them.
 */
#include "analysis/chart/vectorcurve.h"

#include <cmath>
#include <numbers>

#include "analysis/chart/curvebits.h"
#include "analysis/chart/pointdecorations.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/resultcells.h"
#include "chart/layout/valuelabel.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/missingvalue.h"

namespace analysis {

namespace {

// ChartAxis::valueMode: the angle unit of the Z axis.
constexpr int16_t kDegrees = 0x2;
constexpr int16_t kGrads = 0x10;

// An angle with neither unit bit set is taken as radians already; 90 degrees and 100 grads both
// give pi/2.
double toRadians(double angle, int16_t unit) {
    if (unit & kDegrees) return angle * std::numbers::pi / 180.0;
    if (unit & kGrads) return angle * std::numbers::pi / 200.0;
    return angle;
}

bool isVectorCurveValue(double v) { return !isMissingValue(v); }

// The four columns of the curve into the result table.
bool copyVectorColumns(Chart* chart, const ChartCurve& c, const ChartAxis* xAxis, const ChartAxis* yAxis) {
    const ChartDataStore& s = chart->dataStore;
    const int32_t columns[4] = {c.xColumn, c.yColumn, c.zColumn, c.devMinusColumn};
    for (int k = 0; k < 4; ++k) {
        const int32_t col = columns[k];
        // A column number outside the store is written as column 0 with an empty header and role
        // 0, so the result still gets its four columns in fixed order.
        const bool inStore = col >= 1 && col <= s.columns;
        const char* header = inStore && s.columnNames && s.columnNames[col] ? s.columnNames[col] : "";
        const auto role = static_cast<int16_t>(inStore && s.cells ? s.cells[0][col] : 0);
        if (!writeColumnCells(chart, inStore ? col : 0, role, chart->resultColumn, header, k == 0 ? xAxis : yAxis, 0,
                              0))
            return false;
        ++chart->resultColumn;
    }
    return true;
}

} // namespace

int16_t drawVectorCurve(Chart* chart, const ChartAxis* xAxis, ChartAxis* yAxis, const ChartAxis* zAxis, int32_t curve,
                        const double* x, const double* y, const double* lengths, const double* directions, int32_t n,
                        int32_t z) {
    ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    setAttributes(chart, &c.line2, &c.fill2);
    const int32_t size = getMarkerSize(&c);
    setMarkerSymbol(chart, c.styleWord);
    const bool stems = (c.options & curvebit::pointStems) != 0;
    c.legendSymbolWord |= stems ? 0x8u : (0x2u | 0x1u);
    const int32_t* rect = yAxis->endPoints;
    bool drawn = false;
    for (int32_t i = 1; i <= n; ++i) {
        int32_t px = 0, py = 0;
        if (!mapCurvePoint(chart, &px, &py, x[i], y[i], xAxis, yAxis, 0) || !pointInClipBox(px, py, rect)) continue;
        // A missing length or direction drops the marker as well as the line, but the label pass
        // does not look at these values and still names the row.
        if (!isVectorCurveValue(lengths[i]) || !isVectorCurveValue(directions[i])) continue;
        const double angle = (directions[i] + chart->renderOption / 10.0) * chart->renderOption2;
        if (c.options & curvebit::pointMarkers) {
            setAttributes(chart, &c.line1, &c.fill1);
            emitMarkerInRect(chart, px, py, z, size, rect);
        }
        if (!zAxis) continue;
        // A length below the axis minimum gives a negative r and turns the line the opposite way:
        // with minimum 2 and scale 10, length 5 gives 30 and length 1 gives -10.
        const double r = (lengths[i] - zAxis->minimum) * zAxis->scaleFactor;
        const double a = toRadians(angle, zAxis->valueMode);
        const int32_t tx = px + toDrawingCoord(chart, std::cos(a) * r);
        const int32_t ty = py + toDrawingCoord(chart, std::sin(a) * r);
        setAttributes(chart, &c.line2, &c.fill2);
        if (tx == px && ty == py) continue;
        // The call stands before the || so that it still runs once drawn is true.
        drawn = drawClippedLine(chart, tx, ty, z, px, py, z, rect, stems) || drawn;
    }
    const bool copy = (chart->stateFlags & chartstate::writeResultTable) && chart->resultTable &&
                      (c.options5 & curvestate::copyToResultTable) && !(c.options5 & curvestate::copiedToResultTable);
    if (copy && !copyVectorColumns(chart, c, xAxis, yAxis)) {
        chart->stateFlags |= chartstate::resultWriteFailed;
        return 0;
    }
    if (c.options3 & 0x1) {
        const ChartDataStore& s = chart->dataStore;
        for (int32_t i = 1; i <= n; ++i) {
            int32_t px = 0, py = 0;
            if (!mapCurvePoint(chart, &px, &py, x[i], y[i], xAxis, yAxis, 0) || !pointInClipBox(px, py, rect)) continue;
            const char* name = s.rowNames && i <= s.rows && s.rowNames[i] ? s.rowNames[i] : "";
            drawValueLabel(chart, px, py, 0, 0, 0, yAxis, kMissingValue, 0, 0, name, c.valueLabels.style, &c);
        }
    }
    // Without a Z axis the last marker would otherwise leave line1 and fill1 selected.
    setAttributes(chart, &c.line2, &c.fill2);
    return drawn ? 1 : 0;
}

} // namespace analysis
