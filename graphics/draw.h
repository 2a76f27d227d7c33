// Drawing operations of a graphics context: lines, paths, boxes, arcs,
// markers, handles, pixels, images and clip paths, all in page units.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "graphics/point.h"

struct Vgc;
struct PixelImage;

// Sets the dash mask from the line style and the device line width.
void prepareLine(Vgc* vgc);
// 1 when the line must be drawn in software by the tests of drawPolyline
// (`forPolyline` adds the screen round-join and printer dash tests).
bool needsSoftwareLine(const Vgc* vgc, bool forPolyline);

int16_t drawPolyline(Vgc* vgc, int32_t n, const Point* points);
// The polyline stage for points already in device units (after prepareLine).
int16_t strokeDevicePolyline(Vgc* vgc, int32_t n, const Point* devicePoints);
int16_t strokePath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
int16_t drawBox(Vgc* vgc, const CornerBox& corners);
int16_t drawRect(Vgc* vgc, const Rect& rect);
void fillArc(Vgc* vgc, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int16_t start, int16_t end, int16_t rotation);
void drawArc(Vgc* vgc, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int16_t start, int16_t end, int16_t rotation);
void drawMarker(Vgc* vgc, int32_t x, int32_t y, int16_t option);
void drawHandles(Vgc* vgc, int32_t n, const Point* points, int16_t filled);
void drawPixels(Vgc* vgc, int32_t n, const Point* points);
// 0 when the device cannot draw the image, -1 on failure, else the driver's result.
int16_t drawImage(Vgc* vgc, const Rect& rect, const PixelImage* image, int16_t rotation);
// Sets (or with null points clears) the device clip path when the driver can.
void setVgcClipPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
