// The cairo image behind a Surface; seen only inside platform/gpi.
#pragma once
#include <cairo.h>

#include "platform/gpi/region.h"

namespace gpi {

struct Surface {
    cairo_surface_t* image = nullptr;
    int w = 0;
    int h = 0;
    Region changed; // drawn on since the last takeSurfaceChanges
    // A printer's page: `image` is a vector surface with no pixels to read
    // or change one by one.
    bool vector = false;
};

// Sets `cr`'s clip to the region given in bottom-up coordinates of `s`.
void clipToRegion(cairo_t* cr, const Surface* s, const Region& r);

} // namespace gpi
