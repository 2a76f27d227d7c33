// Hatch lines, dot grids and gradient bands drawn in software over the
// bounding rectangle of an area's points (page units), for fills that
// drivers cannot draw.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "graphics/point.h"
#include "graphics/polyclip.h"

struct Vgc;

// An area to clip to: points with types (null: one polygon figure).
using ClipArea = PathView;

// The fill's background colour under the area, unless flags bit 3 is set.
void fillBackground(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
void hatchFill(Vgc* vgc, int32_t n, const Point* points, const ClipArea* clip);
void dotFill(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points, int16_t isPath);
void gradientFill(Vgc* vgc, int32_t n, const Point* points, const ClipArea* clip);
