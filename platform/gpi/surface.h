// Image surfaces: the desktop image of the window system, and memory images.
// Pixel coordinates count up from the bottom-left corner like every other
// coordinate of the engine.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gpi/rgbcolour.h"
#include "platform/gpi/bounds.h"
#include "platform/gpi/region.h"

namespace gpi {

struct Surface;

// A surface of w x h pixels (24-bit colour), filled white; null when it cannot
// be made. The caller owns it and frees it with destroySurface.
Surface* createSurface(int32_t w, int32_t h);
void destroySurface(Surface* s);
// Gives the surface a new size; its content is then white. false on failure
// (the old content stays).
bool resizeSurface(Surface* s, int32_t w, int32_t h);
int32_t surfaceWidth(const Surface* s);
int32_t surfaceHeight(const Surface* s);

Colour surfacePixel(const Surface* s, Point p);
// The pixel rows, top row first, 4 bytes a pixel (0x00RRGGBB in native byte
// order), for presenters that copy the image to a display.
const uint8_t* surfaceRows(const Surface* s, int32_t* stride);
// Writes the surface as a PNG file; false when it cannot be written.
bool saveSurfacePng(const Surface* s, const std::string& path);
// Writes w x h pixels of 24-bit rows (bottom row first, blue, green, red a
// pixel, `stride` bytes a row) as a PNG file; false when it cannot be
// written.
bool savePixelRowsPng(const std::string& path, int32_t w, int32_t h, const uint8_t* rows, int32_t stride);
// Reads a PNG file into a new surface (the caller frees it); null when it
// cannot be read.
Surface* loadSurfacePng(const std::string& path);

// The area drawn on since the last call (surface coordinates), which is then
// forgotten; presenters copy it to the display.
Region takeSurfaceChanges(Surface* s);

// Moves the pixels inside `area` by (dx, dy); only pixels inside `clip` are
// changed. Pixels of `area` that nothing moves onto keep their old value.
void scrollSurfaceArea(Surface* s, const Bounds& area, int32_t dx, int32_t dy, const Region& clip);

} // namespace gpi
