// The software renderer of lines and paths for devices that cannot draw them:
// wide lines from polygons and boxes, dashes cut from the mask, arrowheads,
// and paths flattened and then stroked in chunks or filled by scan lines.
// All points are in device units.
#pragma once
#include <cstdint>

#include "graphics/point.h"

struct Vgc;

void strokePolylineSoftware(Vgc* vgc, int32_t count, const Point* points);
void drawWideSegment(Vgc* vgc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int16_t join);
void drawRoundDot(Vgc* vgc, int32_t x, int32_t y, int32_t width);
int32_t makeDashRuns(uint16_t pattern, int32_t runs[16], int32_t unit);
void drawArrowHead(Vgc* vgc, int32_t length, int32_t baseX, int32_t baseY, int32_t tipX, int32_t tipY);
int32_t addPolylineArrows(Vgc* vgc, const Point* points, int32_t count, Point* out);
void drawPathSoftware(Vgc* vgc, int32_t count, const Point* points, const uint8_t* types, int16_t fill,
                      int16_t percent);

// The stages of drawPathSoftware on the flattened nodes (points with their
// types; bit 1 starts a figure).
void fillNodeList(Vgc* vgc, const Point* nodes, const uint8_t* types, int32_t count);
void strokeNodeList(Vgc* vgc, const Point* nodes, const uint8_t* types, int32_t count);
void strokeNodes(Vgc* vgc, const Point* nodes, int32_t count);
