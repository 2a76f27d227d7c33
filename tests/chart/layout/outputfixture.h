// A chart with a running output list for the tests of the emitters, and
// readers of the primitives it collected.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "chart/layout/chartprimitive.h"
#include "layoutfixture.h"

// A chart of `rows` x `columns` cells whose output has begun; the deleter
// ends it.
ChartPtr makeOutputChart(int32_t rows = 1, int32_t columns = 1);
// The number of primitives in the chart's output list.
int32_t countPrimitives(Chart* chart);
// Primitive n (1-based); fails the test when there is none.
const ChartPrimitive* getPrimitive(Chart* chart, int32_t n);
// The points of a primitive as {x, y, z, flag} lists, the hidden closing
// copy of a closed polygon included when `extra` is given.
std::vector<ChartPoint> pointsOf(const ChartPrimitive* p, int32_t extra = 0);
bool operator==(const ChartPoint& a, const ChartPoint& b);
void PrintTo(const ChartPoint& p, std::ostream* os);

// Line and fill records every test may point the emit state at.
extern const LineStyleEntry kTestLine; // a visible line (width 20)
extern const LineStyleEntry kNoLine;   // width 0
extern const FillStyleEntry kTestFill; // a solid fill
extern const FillStyleEntry kNoFill;   // kind 0
