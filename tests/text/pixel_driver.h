// A test output driver that paints a graphics context into a platform
// surface (boxes with overpaint or exact inversion, positioned text in the
// installed outline fonts), so that drawn texts can be compared as images.
#pragma once
#include <string>
#include <vector>

#include "graphics/vgc.h"

namespace gpi {
struct Surface;
}

// Opens a context of w x h pixels at 96 units per inch on the test driver
// (registered as device kind 8); null on failure. Close with closeVgc.
Vgc* openPixelVgc(int32_t w, int32_t h);
gpi::Surface* pixelSurface(Vgc* vgc);
bool savePixelPng(Vgc* vgc, const std::string& path);
// The clip escapes the driver received: true sets a clip, false clears it.
std::vector<bool>& pixelClipCalls();
// Draws positioned text when the context is a pixel context.
void drawPixelText(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars, const int32_t* offsets);
