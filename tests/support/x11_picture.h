// The presenter's window on a real X server and pictures grabbed from it,
// for the tests that compare what the X server shows with a golden image.
#pragma once
#include <cstdint>

#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "tests/support/x11_pump.h"

// Xlib last: it defines macros that clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11test {

// A picture of `width` x `height` from the X image at (x0, y0), y from the top.
inline gpi::Surface* pictureOf(XImage* img, int32_t x0, int32_t y0, int32_t width, int32_t height) {
    gpi::Surface* s = gpi::createSurface(width, height);
    gpi::PresSpace* ps = gpi::openPresSpace(s, {0, 0}, gpi::Region(gpi::Bounds{0, 0, width, height}));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            gpi::setColour(ps, static_cast<gpi::Colour>(XGetPixel(img, x0 + x, y0 + y) & 0xFFFFFF));
            gpi::fillRect(ps, {x, height - 1 - y, x + 1, height - y});
        }
    gpi::closePresSpace(ps);
    return s;
}

} // namespace x11test
