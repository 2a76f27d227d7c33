// The pixel test driver.
#include "tests/text/pixel_driver.h"

#include <algorithm>
#include <vector>

#include "graphics/vgcdriver.h"
#include "platform/gpi/path.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "platform/gpi/text.h"
#include "tests/text/text_fixture.h"

namespace {

constexpr int16_t kResolution = 96;

// State behind one context, allocated in pixelOpen and deleted in pixelClose. The height is kept
// because the context counts y down from the top and the surface up from the bottom, so each
// drawing call has to flip it.
struct PixelDevice {
    gpi::Surface* surface;
    gpi::PresSpace* ps;
    int32_t height;
};

// Valid only for a context opened by this driver, since the cast checks nothing.
PixelDevice* deviceOf(Vgc* vgc) { return static_cast<PixelDevice*>(vgc->driverState); }

// Takes over red, green and blue; the black component is ignored.
gpi::Colour colourOf(const ColourRecord& c) {
    return gpi::makeColour(uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue));
}

// The target is an array of two int32_t, width and height, as openPixelVgc passes it. If no
// surface can be created the record is deleted and 0 returned, with driverState left unset.
int16_t pixelOpen(Vgc* vgc, int16_t, void* target, void*) {
    auto* size = static_cast<const int32_t*>(target);
    auto* device = new PixelDevice{gpi::createSurface(size[0], size[1]), nullptr, size[1]};
    if (!device->surface) {
        delete device;
        return 0;
    }
    device->ps =
        gpi::openPresSpace(device->surface, gpi::Point{0, 0}, gpi::Region(gpi::Bounds{0, 0, size[0], size[1]}));
    vgc->driverState = device;
    vgc->device = 1;
    return 1;
}

int16_t pixelClose(Vgc* vgc) {
    PixelDevice* device = deviceOf(vgc);
    // The presentation space draws on the surface, so it is closed first.
    gpi::closePresSpace(device->ps);
    gpi::destroySurface(device->surface);
    delete device;
    return 1;
}

// Corners in device units with y counted down from the top.
int16_t pixelBox(Vgc* vgc, Point a, Point b) {
    PixelDevice* device = deviceOf(vgc);
    if (vgc->fill.kind == kFillNone) return 1;
    // The corners may come in any order.
    int32_t left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    int32_t top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    // Pixel centres lie at whole numbers: the box covers [left, right) x [top, bottom).
    gpi::Path path;
    // Shifting the edges by half a pixel puts them between pixel centres. A box from 2 to 5 spans
    // 1.5 to 4.5 and fills the columns 2, 3 and 4.
    double x0 = left - 0.5, x1 = right - 0.5;
    // With a height of 100, top 10 and bottom 20 become 79.5 to 89.5, the rows 80 to 89 counted
    // from below.
    double y0 = device->height - bottom - 0.5, y1 = device->height - top - 0.5;
    gpi::moveTo(path, x0, y0);
    gpi::lineTo(path, x1, y0);
    gpi::lineTo(path, x1, y1);
    gpi::lineTo(path, x0, y1);
    gpi::closeFigure(path);
    gpi::setMix(device->ps, vgc->drawMode == 3 ? gpi::Mix::invert : gpi::Mix::overpaint);
    gpi::fillPath(device->ps, path, gpi::FillRule::alternate, colourOf(vgc->fill.colour));
    // The mix belongs to the presentation space and would otherwise stay inverted for whatever is
    // drawn next.
    gpi::setMix(device->ps, gpi::Mix::overpaint);
    return 1;
}

intptr_t pixelQuery(Vgc*, int16_t code) {
    if (code == kQueryResolutionX || code == kQueryResolutionY) return kResolution;
    return 0;
}

intptr_t pixelQueryKind(int16_t code) {
    if (code == kQueryResolutionX || code == kQueryResolutionY) return kResolution;
    return 0;
}

// Clip escape: parameter 1 clips to the context's clip polygon (device
// units, a rectangle here), 0 clears the clip.
int16_t pixelEscape(Vgc* vgc, int32_t code, intptr_t parameter) {
    if (code != kEscapeClip) return 1;
    // Each clip call is logged, true for setting and false for clearing, so that tests can check
    // the sequence.
    pixelClipCalls().push_back(parameter != 0);
    PixelDevice* device = deviceOf(vgc);
    int32_t width = gpi::surfaceWidth(device->surface);
    gpi::Bounds all{0, 0, width, device->height};
    if (!parameter) {
        gpi::setClip(device->ps, gpi::Region(all));
        return 1;
    }
    // Starts from the first point and grows to the bounding box of the polygon, which equals the
    // clip area only because the polygon is a rectangle.
    int32_t left = vgc->clipPolygon[0].x, right = left, top = vgc->clipPolygon[0].y, bottom = top;
    for (const Point& p : vgc->clipPolygon) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    gpi::setClip(device->ps, gpi::Region(gpi::Bounds{left, device->height - bottom, right, device->height - top}));
    return 1;
}

const VgcDriver kPixelDriver = {
    .capBase = 1,
    .drvOpen = pixelOpen,
    .drvClose = pixelClose,
    .drvBox = pixelBox,
    .drvQueryKind = pixelQueryKind,
    .drvQuery = pixelQuery,
    .drvEscape = pixelEscape,
};

} // namespace

// One log for all contexts of the process. Nothing in the driver empties it, so a test has to
// clear it before counting.
std::vector<bool>& pixelClipCalls() {
    static std::vector<bool> calls;
    return calls;
}

Vgc* openPixelVgc(int32_t w, int32_t h) {
    // Registers this driver under the memory bitmap kind, so contexts of that kind opened
    // afterwards come here.
    registerVgcDriver(kDeviceMemoryBitmap, &kPixelDriver);
    // A local array suffices, because pixelOpen reads the size during the call and does not keep
    // the pointer.
    int32_t size[2] = {w, h};
    return openVgc(kDeviceMemoryBitmap, 0, size, nullptr);
}

gpi::Surface* pixelSurface(Vgc* vgc) { return deviceOf(vgc)->surface; }

bool savePixelPng(Vgc* vgc, const std::string& path) { return gpi::saveSurfacePng(deviceOf(vgc)->surface, path); }

void drawPixelText(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars, const int32_t* offsets) {
    // Comparing drvBox identifies contexts of this driver before driverState is cast; on others,
    // and for empty text, nothing is drawn.
    if (!vgc->driver || vgc->driver->drvBox != pixelBox || n < 1) return;
    PixelDevice* device = deviceOf(vgc);
    gpi::TextStyle style;
    style.match = testFontMatch(vgc->text.fontId);
    // Sizes are in thousandths of a point, so 12000 gives 12000 * 96 / 72000 = 16 pixels.
    style.size = vgc->text.size * double(kResolution) / 72000.0;
    style.colour = colourOf(vgc->text.colour);
    std::vector<double> increments;
    // Turns character positions into advances: offsets 0, 7, 15 give 7 and 8. The last character
    // has no successor and gets none, so n characters yield n - 1 values.
    for (int32_t i = 0; i + 1 < n; ++i) increments.push_back(offsets[i + 1] - offsets[i]);
    gpi::setMix(device->ps, gpi::Mix::overpaint);
    gpi::drawOutlineText(device->ps, style, x + offsets[0], device->height - y, std::string_view(chars, size_t(n)),
                         increments);
}
