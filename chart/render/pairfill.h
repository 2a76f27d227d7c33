// Filled areas between paired curves: curves 1 and 2 form a pair, 3 and 4
// the next, and so on. The region between the two curves is one closed
// polygon (the first curve left to right, the second back right to left),
// cut at every crossing of the curves into regions filled alternately with
// the fill of the curve that lies lower there; optionally labelled at every
// boundary point, with both curve lines drawn on top and both legend
// entries.
//
// The rows are taken in the order of their X values through a sorted copy
// of each curve's points: the chart's data store keeps the user's order.
//
// Curve fields under the names of this code: see areapolygon.h;
// labelOptions = options3 (0x01 on, 0x08 below, 0x10 above, 0x40 half way
// to the plot bottom), labelStyle = valueLabels.style.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;

// The boundary of one pair: x, y (drawing units) and value of points 1..n
// (1-based), the first curve's points 1..m, the second's m+1..n from its
// last point back to its first.
struct PairPolygon {
    int32_t* x = nullptr;
    int32_t* y = nullptr;
    double* value = nullptr;
    int32_t n = 0;
    int32_t m = 0;
    // How the drawing x runs along the second curve's points m+1..n: 1
    // never falls, -1 never rises, 0 both ways. Sorted one way or the
    // other, the crossing search looks only at its segments that overlap
    // the first curve's segment in x.
    int32_t secondRun = 0;
    PairPolygon() = default;
    PairPolygon(const PairPolygon&) = delete;
    PairPolygon& operator=(const PairPolygon&) = delete;
    ~PairPolygon();
};

// Every pair of the chart at depth z; stops with 0 at the first failure.
int16_t fillCurvePairs(Chart* chart, int32_t z);
// The curves a and b; 1 (also when a curve is hidden or drawn already), 0
// when memory or the result table failed (error bit set).
int16_t fillBetweenCurves(Chart* chart, int32_t a, int32_t b, int32_t z);
// The first crossing from the first curve's segment i on and the second
// curve's segment j down (both runs' last segments included): true with i
// and j at the crossing segments (i to i + 1, j to j - 1).
bool findPolylineCrossing(const PairPolygon& p, int32_t s1, int32_t s2, int32_t* i, int32_t* j);
// Exchanges the below (0x08) and above (0x10) bits of label options that
// are on (0x01).
void swapLabelSides(uint32_t* labelOptions);
