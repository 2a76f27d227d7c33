// Area fills of a graphics context: polygons and paths filled with the
// context's fill attributes, natively or in software.
#pragma once
#include <cstdint>

#include "graphics/attributes.h"
#include "graphics/point.h"

struct Vgc;

int16_t fillPolygon(Vgc* vgc, int32_t n, const Point* points);
int16_t fillPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
// Transforms the page points and hands them to drvPolygon.
int16_t drawDevicePolygon(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
// drvPolygon for points already in device units.
int16_t polygonToDriver(Vgc* vgc, int32_t n, const Point* devicePoints);
// drvBox for device corners.
int16_t boxToDriver(Vgc* vgc, Point corner0, Point corner1);
// drvFillPath, else the software path filler; a given fill replaces the
// context's for this call.
int16_t fillDevicePath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* devicePoints, const FillAttr* fill);
