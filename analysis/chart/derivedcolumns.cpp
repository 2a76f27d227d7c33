/*
 * Fills result table columns from chart->resultColumn on, with the header in row 0 and row or
 * point i in table row i. The probability column is computed from the data store's cells and the
 * Lomb settings of two curves, and its caller moves the column position. The derivative pair is
 * copied from arrays the caller has already computed, and moves the position itself. Either writer
 * stops at the first cell that cannot be stored and leaves the earlier ones written.
 */
#include "analysis/chart/derivedcolumns.h"

#include <cmath>
#include <string>

#include "analysis/chart/curvebits.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/resultcells.h"
#include "chart/model/chart.h"
#include "framework/base/missingvalue.h"
#include "table/tablecells.h"

namespace analysis {

namespace {

constexpr char kDerivedColumnsXHeader[] = "X-values for\nnext column:";
// Up to this product the first-order term is the probability.
constexpr double kFirstOrderLimit = 0.01;

} // namespace

int16_t writeErrorProbabilityColumn(Chart* chart, const ChartCurve* curve, const char* header) {
    auto* table = static_cast<TableDocument*>(chart->resultTable);
    const int32_t column = chart->resultColumn;
    if (!table || !setCellText(table, 0, column, header, 1)) return 0;
    const ChartDataStore& s = chart->dataStore;
    const double half = getLombHalfCount(&chart->templateCurve);
    double oversampling = getLombOversampling(curve);
    // Written as a negated comparison so that NaN also falls back to 1; m below divides by this.
    if (!(oversampling > 0) || !std::isfinite(oversampling)) oversampling = 1.0;
    const double m = 2.0 * s.rows / oversampling;
    for (int32_t r = 1; r <= s.rows; ++r) {
        const double value =
            s.cells && curve->yColumn >= 1 && curve->yColumn <= s.columns ? s.cells[r][curve->yColumn] : kMissingValue;
        if (isMissingValue(value)) {
            if (!setCellText(table, r, column, nullptr, 1)) return 0;
            continue;
        }
        // With 100 rows and oversampling 4, m is 50. An exponent of -10 gives m·e = 0.0023, which
        // is kept. An exponent of -5 gives 0.34, so the full formula is used and yields 0.29. For
        // tiny e the full formula would lose its digits, because 1 - e rounds towards 1.
        const double e = std::exp(-value * half);
        double p = m * e;
        if (p > kFirstOrderLimit) p = 1.0 - std::pow(1.0 - e, m);
        if (!setCellNumber(table, r, column, p, 0, 0)) return 0;
    }
    chart->templateCurve.inset = 0.0;
    return 1;
}

int16_t writeDerivativeColumns(Chart* chart, const ChartCurve* curve, const ChartAxis* xAxis, const ChartAxis* yAxis,
                               const double* x, const double* y, int32_t n) {
    auto* table = static_cast<TableDocument*>(chart->resultTable);
    const int32_t column = chart->resultColumn;
    if (!table || !setCellText(table, 0, column, kDerivedColumnsXHeader, 1)) return 0;
    const bool integrated = (curve->options & curvebit::integrateCurve) != 0;
    const bool differentiated = (curve->options & curvebit::differentiateCurve) != 0;
    // The combined case must be tested first, since a curve with both bits also satisfies the
    // second test.
    std::string header = integrated && differentiated ? "Integrated and then\ndifferenciated "
                         : differentiated             ? "Differenciated "
                                                      : "Integrated ";
    header += "values\nfrom last y-column:";
    if (!setCellText(table, 0, column + 1, header.c_str(), 1)) return 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (!setCellValue(table, xAxis, i, column, x[i], 0, 0)) return 0;
        if (!setCellValue(table, yAxis, i, column + 1, y[i], 0, 0)) return 0;
    }
    chart->resultColumn += 2;
    return 1;
}

} // namespace analysis
