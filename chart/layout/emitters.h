// The emitters of the output list: each appends one ChartPrimitive (or
// nothing) carrying the chart's emit state. They never draw. While the
// chart's measuring bit (0x400) is set they store nothing; a failed
// allocation sets the error bit (0x800) and stores nothing. Coordinates are
// drawing units unless the name ends in At (centimetres, converted by
// toDrawingCoord). A count result is the number of records now in the
// output list, the 1-based index of the primitive just stored.
#pragma once
#include <cstdint>

#include "chart/layout/chartprimitive.h"

struct Chart;
struct PixelImage;

// Point buffer. operation 1 appends (0 when the buffer cannot grow),
// operation 2 stores the buffer as a polyline (kind 5) / polygon (kind 7),
// empties it and returns the result of emitPointPrimitive; other operations
// do nothing and return 1.
int32_t pushPolylinePoint(Chart* chart, int32_t x, int32_t y, int32_t z, int16_t flag, int16_t operation);
int32_t pushPolygonPoint(Chart* chart, int32_t x, int32_t y, int32_t z, int16_t operation);
// Stores n points (plus a copy of the first when close is 1, not counted) as
// `kind`; fewer than 2 points give kind 0. Empties the point buffer. The
// count, or 0 when nothing was stored.
int32_t emitPointPrimitive(Chart* chart, const ChartPoint* points, int32_t n, uint32_t kind, int16_t close);

// Lines are stored END point first. Nothing for equal ends or a line style
// (LineStyleEntry::width) that is not positive.
void emitLine(Chart* chart, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2);
void emitLineAt(Chart* chart, double x1, double y1, double z1, double x2, double y2, double z2);
// The part of the segment at or above y = level.
void emitLineAboveLevel(Chart* chart, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                        int32_t level);
void emitLineAboveLevelAt(Chart* chart, double x1, double y1, double z1, double x2, double y2, double z2,
                          int32_t level);

// corners: four points of x, y, z. The count, or -1 when nothing was stored.
int32_t emitQuad(Chart* chart, const int32_t corners[12]);
// 0 when |width| <= 1 or |height| <= 1, else emitQuad of the rectangle.
int32_t emitRectQuad(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height);
// -1 when the converted |width| or |height| is <= 1.
int32_t emitRectQuadAt(Chart* chart, double x, double y, double z, double width, double height);
// A closed polygon of the rectangle offered to the picture swap (flag 0x10).
void emitRectMarker(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height);
// The part of the quad at or above y = level (filled); with `outline` drawn
// with outline flag 0x01.
int32_t emitClippedQuad(Chart* chart, const int32_t corners[12], int32_t level, int16_t outline);
int32_t emitTrapezoidOutline(Chart* chart, int32_t cx, int32_t bottomWidth, int32_t topWidth, int32_t bottomY,
                             int32_t topY, int32_t z, int16_t waveBottom, int16_t waveTop);
// Six faces; the count after the fourth face.
int32_t emitBox(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t dx, int32_t dy, int32_t dz);
int32_t emitBoxAt(Chart* chart, double x, double y, double z, double dx, double dy, double dz);

// Markers: nothing for size < 1. The InRect forms emit only inside the
// rectangle {left x, right x, first y, second y} (1 border unit of slack in
// x, 1 inside in y) and return 0 when the marker was emitted, 1 when not
// (also without a rectangle).
void emitMarker(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t size);
void emitOutlinedMarker(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t size);
void emitMarkerAt(Chart* chart, double x, double y, double z, int32_t size);
int16_t emitMarkerInRect(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t size, const int32_t* rect);
int16_t emitOutlinedMarkerInRect(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t size, const int32_t* rect);

// Angles in tenths of a degree, reduced into 0..3599 (end 0 becomes 3600).
// The count, or 0 when nothing was stored.
int32_t emitEllipseArc(Chart* chart, int32_t cx, int32_t cy, int32_t cz, int32_t rx, int32_t ry, int16_t start,
                       int16_t end, int16_t mode);
int32_t emitCircleArc(Chart* chart, int32_t cx, int32_t cy, int32_t cz, int32_t r, int16_t start, int16_t end);
int32_t emitFullEllipse(Chart* chart, double cx, double cy, double cz, double r);
int32_t emitArcAt(Chart* chart, double cx, double cy, double cz, double r, int16_t start, int16_t end);

// The primitive owns `element` from the call on; when nothing is stored the
// element is released at once.
void emitObjectReference(Chart* chart, int32_t x1, int32_t y1, int32_t z, int32_t x2, int32_t y2,
                         GraphElement* element);

// An image primitive from (x1, y1) to (x2, y2) at depth z that takes over
// `image` (its palette and pixels; *image is left empty): its object is a
// bitmap element whose record lies in the primitive's own record, so that
// the output list owns both. Nothing while measuring; when memory runs out
// the image is freed and the error bit set.
void emitImage(Chart* chart, int32_t x1, int32_t y1, int32_t z, int32_t x2, int32_t y2, PixelImage* image);
