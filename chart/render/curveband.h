// Curve bands (3-D lines): in a Cartesian chart a curve drawn as a flat band
// of a given width that follows the curve in the plane of the plot and is
// extruded along the depth, each segment a closed slab of four faces. The
// slabs are emitted in painter's order: from the left end up to where the
// order of the view turns, then from the right end back to there.
//
// Curve fields under the names of this code: bandWidth = shapeValues[2]
// (cm), depthExtent = shapeValues[1] (cm), optionFlags2 = options5 (0x200000
// outlined faces), lineAttr = line2, fillAttr = fill2, legendFlags =
// legendSymbolWord; clipBox = the Y axis's endPoints.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// A curve is drawn as a band with all of these option bits (on Cartesian
// axes).
inline constexpr uint32_t kBandOptions = 0x00000001 | 0x00001000 | 0x00100000;
// Offset points farther out than this on either coordinate make the band
// flat for the computation.
inline constexpr int32_t kBandRangeLimit = 6000000;

// The offset point of the middle vertex (x2, y2) of the corner (x1, y1),
// (x2, y2), (x3, y3) at `width` beside the curve; on entry *x, *y hold the
// offset point of the neighbouring vertex handled before (used for parallel
// segments). Always 1.
int16_t offsetVertex(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t width, int32_t* x,
                     int32_t* y);
// 1 when every offset point of the mapped curve lies within the range
// limit; 0 otherwise and with fewer than 2 points.
int16_t checkBandOffsets(Chart* chart, const ChartAxis* yAxis, const ChartAxis* xAxis, int32_t curve, int32_t n,
                         const double* x, const double* y);
// The band of curve `curve` (X, Y 1-based, n points) at depth z: 1 drawn,
// 0 with fewer than 2 points (message shown) or when memory ran out.
int16_t drawCurveBand(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                      const double* y, int32_t n, int32_t z);
