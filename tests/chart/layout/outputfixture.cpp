/*
 * Starts charts with a running output list and reads back what the emitters stored there. The
 * emitters append primitives to the chart, which are then counted, fetched by number and unpacked
 * into point vectors. Equality and PrintTo let gtest compare those points and show them.
 */
#include "outputfixture.h"

#include <ostream>

#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"

const LineStyleEntry kTestLine = {{0, 0, 255, 0}, 20, 0x0800};
const LineStyleEntry kNoLine = {{0, 0, 0, 0}, 0, 0};
const FillStyleEntry kTestFill = {1, 0, 0, {255, 0, 0, 0}, {255, 255, 255, 0}, 0, 0, 0, 0, 0};
const FillStyleEntry kNoFill = {};

ChartPtr makeOutputChart(int32_t rows, int32_t columns) {
    ChartPtr chart = makeChart(rows, columns);
    EXPECT_EQ(beginChartOutput(chart.get()), 1);
    return chart;
}

int32_t countPrimitives(Chart* chart) { return countRecords(chart->primitives, 0); }

const ChartPrimitive* getPrimitive(Chart* chart, int32_t n) {
    auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, n));
    EXPECT_NE(p, nullptr) << "no primitive " << n;
    return p;
}

std::vector<ChartPoint> pointsOf(const ChartPrimitive* p, int32_t extra) {
    const ChartPoint* points = primitivePoints(p);
    // extra reaches past pointCount, so it may only cover points the primitive really stores
    // there.
    return std::vector<ChartPoint>(points, points + p->pointCount + extra);
}

bool operator==(const ChartPoint& a, const ChartPoint& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.flag == b.flag;
}

void PrintTo(const ChartPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ", " << p.z << " f" << p.flag << ")";
}
