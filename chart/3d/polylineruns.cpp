// Runs of a long polyline.
#include "chart/3d/polylineruns.h"

#include <algorithm>

PolylineRun nextPolylineRun(PolylineRun previous, int32_t pointCount, int32_t maxPoints) {
    if (pointCount < 2 || maxPoints < 2) return PolylineRun{0, 0};
    const int32_t first = previous.count == 0 ? 0 : previous.first + previous.count - 1;
    if (first >= pointCount - 1) return PolylineRun{first, 0};
    // With 5000 points and 2047 per run, the runs start at 0, 2046 and 4092 and hold 2047, 2047
    // and 908 points.
    return PolylineRun{first, std::min(maxPoints, pointCount - first)};
}
