// The emit operations of the shape primitives: lines, quadrilaterals,
// markers, ellipses, polylines and polygons become line, rectangle, rounded
// rectangle, freehand line, polyline, marker and arc elements of the chart's
// document (emittarget.h), at page coordinates (pagepoint.h).
//
// Each returns 1, or 0 when an element was refused (the chart's
// out-of-memory bit is then set) or, for markers and ellipses, when their
// dropped object could not be placed. A primitive with fewer points than
// its kind needs makes nothing and succeeds.
#pragma once
#include <cstdint>

struct Chart;
struct ChartPrimitive;

int16_t emitLinePrimitive(Chart* chart, ChartPrimitive* primitive);
int16_t emitQuadPrimitive(Chart* chart, ChartPrimitive* primitive);
int16_t emitMarkerPrimitive(Chart* chart, ChartPrimitive* primitive);
int16_t emitEllipsePrimitive(Chart* chart, ChartPrimitive* primitive);
// Polylines (kind 5) and polygons (kind 7). A solid fill over more than
// 2047 points sets the chart's large-fill indicator (bit 0 of layoutWord).
int16_t emitPointPrimitive(Chart* chart, ChartPrimitive* primitive);

// Whether the curve's polylines are drawn as separate segments: bit 0x08 of
// the curve's option byte (the low byte of ChartCurve::options4).
bool drawsSeparateSegments(const Chart* chart, int16_t id);
