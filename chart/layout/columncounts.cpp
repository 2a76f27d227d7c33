#include "chart/layout/columncounts.h"

#include "chart/model/chart.h"

void countColumnTypes(const Chart* chart, ColumnTypeCounts* counts) {
    *counts = ColumnTypeCounts{};
    const ChartDataStore& store = chart->dataStore;
    if (store.cells) {
        for (int32_t c = 1; c <= store.columns; ++c) {
            const double code = store.cells[0][c];
            if (code >= 0 && code < kColumnTypeCount) ++counts->byType[static_cast<int>(code)];
        }
    }
    const int32_t* n = counts->byType;
    counts->yTotal = n[columnY] + n[columnYRight];
    counts->xTotal = n[columnX] + n[columnXTop];
    counts->zTotal = n[columnZ] + n[columnZ2];
    counts->yDevTotal = n[columnYDev] + n[columnYDevPlus] + n[columnYDevMinus] + n[columnYRightDev] +
                        n[columnYRightDevPlus] + n[columnYRightDevMinus];
    counts->xDevTotal = n[columnXDev] + n[columnXTopDev];
}
