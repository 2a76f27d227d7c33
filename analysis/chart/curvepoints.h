// A curve's points as the analyses of one curve read them: the rows, x and
// y values and deviations that the curve loader gives (1-based), released
// on every ending.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;

struct CurvePoints {
    CurvePoints() = default;
    CurvePoints(const CurvePoints&) = delete;
    CurvePoints& operator=(const CurvePoints&) = delete;
    ~CurvePoints();
    int32_t* rows = nullptr;
    double* x = nullptr;
    double* y = nullptr;
    double* deviation = nullptr;
    double* xDeviation = nullptr;
    int32_t n = 0;
};

// Loads the curve's points into `points`. The loader may drop option bits
// that do not suit the curve's data; the curve keeps its option words as
// they were. False when the loader failed.
bool loadCurvePoints(Chart* chart, ChartCurve* curve, CurvePoints* points);
