// Image surfaces on cairo image surfaces (RGB24).
#include "platform/gpi/surface.h"

#include "platform/gpi/surface_data.h"

namespace gpi {

namespace {

// Keeps a cairo image with its size and a region of changed pixels, and offers ways to make,
// resize, read, scroll, load and save it. Callers count rows from the bottom while cairo stores
// the top row first, so the code flips y wherever it touches the image. Creating, resizing and
// scrolling add to the changed region, which takeSurfaceChanges hands over and empties. Vector
// surfaces have no pixel rows, so reading, scrolling and saving turn them away first.
cairo_surface_t* makeImage(int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return nullptr;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return nullptr;
    }
    cairo_t* cr = cairo_create(img);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return img;
}

} // namespace

// A box from bottom 10 to top 30 on a surface 100 high becomes y 70, height 20. cairo_clip
// intersects with the clip already on `cr`, so a caller wanting a fresh clip must reset it first.
// An empty region leaves an empty path, which shuts out all drawing.
void clipToRegion(cairo_t* cr, const Surface* s, const Region& r) {
    cairo_new_path(cr);
    for (const Bounds& b : r.rects()) cairo_rectangle(cr, b.left, s->h - b.top, b.right - b.left, b.top - b.bottom);
    cairo_clip(cr);
}

Surface* createSurface(int32_t w, int32_t h) {
    cairo_surface_t* img = makeImage(w, h);
    if (!img) return nullptr;
    // The whole image starts out as changed, so the first takeSurfaceChanges reports all of it.
    return new Surface{img, w, h, Region(Bounds{0, 0, w, h})};
}

void destroySurface(Surface* s) {
    if (!s) return;
    cairo_surface_destroy(s->image);
    delete s;
}

Region takeSurfaceChanges(Surface* s) {
    Region out;
    // Swapping with an empty region hands over the changes and clears them in one step, without
    // copying rectangles.
    std::swap(out, s->changed);
    return out;
}

bool resizeSurface(Surface* s, int32_t w, int32_t h) {
    // The new image is made before the old one is let go, so a failure leaves the surface
    // untouched. A cairo context opened earlier keeps drawing on the old image, so presentation
    // spaces must be opened anew after a resize.
    cairo_surface_t* img = makeImage(w, h);
    if (!img) return false;
    cairo_surface_destroy(s->image);
    s->image = img;
    s->w = w;
    s->h = h;
    s->changed = Region(Bounds{0, 0, w, h});
    return true;
}

int32_t surfaceWidth(const Surface* s) { return s->w; }
int32_t surfaceHeight(const Surface* s) { return s->h; }

Colour surfacePixel(const Surface* s, Point p) {
    // Points outside give 0, which a caller cannot tell from a black pixel.
    if (s->vector || p.x < 0 || p.y < 0 || p.x >= s->w || p.y >= s->h) return 0;
    cairo_surface_flush(s->image);
    const uint8_t* data = cairo_image_surface_get_data(s->image);
    int stride = cairo_image_surface_get_stride(s->image);
    // Row 0 is the bottom one: with height 100, y 0 reads stored row 99.
    const auto* row = reinterpret_cast<const uint32_t*>(data + (s->h - 1 - p.y) * stride);
    // The top byte of an RGB24 pixel is unused and undefined, so it is masked off.
    return row[p.x] & 0xFFFFFF;
}

const uint8_t* surfaceRows(const Surface* s, int32_t* stride) {
    if (s->vector) {
        *stride = 0;
        return nullptr;
    }
    // cairo may hold drawing back; the flush completes it before the memory is read directly. The
    // pointer belongs to the image and ends with it, so it must not be kept across a resize.
    cairo_surface_flush(s->image);
    *stride = cairo_image_surface_get_stride(s->image);
    return cairo_image_surface_get_data(s->image);
}

bool saveSurfacePng(const Surface* s, const std::string& path) {
    if (s->vector) return false;
    return cairo_surface_write_to_png(s->image, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool savePixelRowsPng(const std::string& path, int32_t w, int32_t h, const uint8_t* rows, int32_t stride) {
    if (w <= 0 || h <= 0 || !rows) return false;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return false;
    }
    cairo_surface_flush(image);
    uint8_t* data = cairo_image_surface_get_data(image);
    const int outStride = cairo_image_surface_get_stride(image);
    for (int32_t y = 0; y < h; ++y) {
        // Turns the row order round: with h 3, output row 0 comes from input row 2. The size_t
        // products keep large images from overflowing 32 bits.
        const uint8_t* in = rows + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(stride);
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(outStride));
        for (int32_t x = 0; x < w; ++x)
            out[x] = uint32_t{in[3 * x + 2]} << 16 | uint32_t{in[3 * x + 1]} << 8 | in[3 * x];
    }
    // Tells cairo that the pixels were written behind its back, so it does not use stale contents.
    cairo_surface_mark_dirty(image);
    const bool saved = cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
    return saved;
}

Surface* loadSurfacePng(const std::string& path) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return nullptr;
    }
    const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    // Painting onto the white image of a new surface shows transparent parts of the PNG as white,
    // and gives RGB24 whatever format the file had.
    Surface* s = createSurface(w, h);
    if (s) {
        cairo_t* cr = cairo_create(s->image);
        cairo_set_source_surface(cr, png, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(png);
    return s;
}

void scrollSurfaceArea(Surface* s, const Bounds& area, int32_t dx, int32_t dy, const Region& clip) {
    Bounds a = intersectBounds(area, Bounds{0, 0, s->w, s->h});
    if (isEmpty(a) || s->vector) return;
    // The target is the moved area cut to the area itself and to the clip: x 0 to 100 moved by 10
    // writes only 10 to 100, and 0 to 10 keeps its pixels.
    Region dest(offsetBounds(a, dx, dy));
    dest.intersect(a);
    dest.intersect(clip);
    if (dest.isEmpty()) return;
    // Copy the source through a temporary image, since source and target overlap.
    int w = widthOf(a), h = heightOf(a);
    cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(tmp) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(tmp);
        return;
    }
    cairo_t* tc = cairo_create(tmp);
    // Shifts the image so that the area's top left corner lands at 0,0 of the temporary one.
    cairo_set_source_surface(tc, s->image, -a.left, -(s->h - a.top));
    cairo_set_operator(tc, CAIRO_OPERATOR_SOURCE);
    cairo_paint(tc);
    cairo_destroy(tc);
    cairo_t* cr = cairo_create(s->image);
    clipToRegion(cr, s, dest);
    // Moving up by dy lowers the surface y: with height 100, a.top 40 and dy 5 the copy lands at y
    // 55 instead of 60.
    cairo_set_source_surface(cr, tmp, a.left + dx, s->h - a.top - dy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    s->changed.unite(dest);
    cairo_destroy(cr);
    cairo_surface_destroy(tmp);
}

} // namespace gpi
