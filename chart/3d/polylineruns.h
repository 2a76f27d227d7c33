// Cutting a long polyline into the runs that one element holds: at most
// kMaxRunPoints points each, every run after the first starting with the
// last point of the run before, so the pieces join without a gap.
#pragma once
#include <cstdint>

// The most points of one element made from a chart polyline (its
// coordinate count is 16-bit).
inline constexpr int32_t kMaxRunPoints = 2047;

struct PolylineRun {
    int32_t first; // 0-based index of the run's first point
    int32_t count;
};

// The run after `previous` of a polyline of `pointCount` points; the first
// run when previous.count is 0. count 0 when there is no further run (a
// polyline of fewer than 2 points has none).
PolylineRun nextPolylineRun(PolylineRun previous, int32_t pointCount, int32_t maxPoints = kMaxRunPoints);
