// Rendering the graph clipboard's formats on request: the elements as a
// bitmap and as a metafile through the renderers of the graph exports (or,
// without them, through the memory-bitmap and metafile drivers directly),
// and as a graph stream through an exchange file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "framework/windows/clipboard.h"
#include "graph/editor/graphclipboard.h"
#include "graph/editor/internalclipboard.h"
#include "graph/editor/units.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/file/graphclipboard.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/drivers/drivers.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "platform/gpi/bitmap.h"
#include "platform/gpi/metafile.h"
#include "resources/stringids.h"

namespace {

// Twips of the metafile.
constexpr int32_t kTwipsPerInch = 1440;
// The largest side of the bitmap in pixels: a larger drawing is rendered at
// a lower resolution rather than not at all.
constexpr double kMaxBitmapSide = 16000;

// The union of the clipboard's top-level boxes with their line widths.
bool clipboardBounds(Rect* out) {
    const int32_t n = countClipboardElements();
    bool any = false;
    for (int32_t p = 1; p <= n; ++p) {
        auto* e = static_cast<GraphElement*>(getRecord(clipboardElements, p));
        if (!e || isRecordDeleted(e)) continue;
        Rect r{};
        getElementBounds(e, &r);
        if (any)
            unionRect(out, *out, r);
        else
            *out = r;
        any = true;
    }
    return any && out->w > 0 && out->h > 0;
}

// The elements draw without a window: a document that shows everything and
// holds the clipboard's list.
void fillScratchDocument(GraphDocument* scratch) {
    scratch->elements = clipboardElements;
    scratch->showBitmaps = 1;
    scratch->showLockedElements = 1;
}

// Draws the clipboard's elements in their order, the box's corner at the
// device origin, on white when asked.
void drawClipboard(Vgc* vgc, const Rect& box, bool white) {
    setVgcMapping(vgc, -box.x, -box.y, kUnitsPerInch, kUnitsPerInch);
    setVgcRounding(vgc, 1);
    vgc->drawMode = 1;
    if (white) {
        FillAttr fill = kDefaultFillAttr;
        fill.kind = kFillSolid;
        fill.colour = {255, 255, 255, 0};
        setFillAttr(vgc, fill);
        LineAttr edge = kDefaultLineAttr;
        edge.colour = fill.colour;
        setLineAttr(vgc, edge);
        drawRect(vgc, box);
    }
    GraphDocument scratch{};
    fillScratchDocument(&scratch);
    const int32_t n = countClipboardElements();
    for (int32_t p = 1; p <= n; ++p) {
        auto* e = static_cast<GraphElement*>(getRecord(clipboardElements, p));
        if (e && !isRecordDeleted(e)) drawElement(&scratch, vgc, e, nullptr);
    }
}

// The depth code of the bitmap exports for a bitmap mode: 16 bits, which
// the memory bitmaps do not offer, and unknown modes give true colour.
int16_t depthCodeOf(int16_t mode) { return mode >= 0 && mode <= 2 ? mode : 4; }

int16_t bitsPerPixelOf(int16_t mode) {
    switch (mode) {
        case 0: return 1;
        case 1: return 4;
        case 2: return 8;
        default: return 24;
    }
}

std::unique_ptr<gpi::Bitmap> readBitmap(Vgc* vgc, int32_t width, int32_t height, int16_t bitsPerPixel) {
    BitmapBits bits{};
    if (!sendVgcEscape(vgc, kEscapeReadBits, reinterpret_cast<intptr_t>(&bits)) || !bits.bits) return nullptr;
    auto b = std::make_unique<gpi::Bitmap>();
    b->width = width;
    b->height = height;
    b->bitsPerPixel = bitsPerPixel;
    const size_t size = size_t(gpi::bitmapStride(width, bitsPerPixel)) * size_t(height);
    b->bits.assign(bits.bits, bits.bits + size);
    if (bits.palette) {
        for (int i = 0; i < (1 << bitsPerPixel); ++i) {
            const uint8_t* entry = bits.palette + 4 * i; // blue, green, red, 0
            b->palette.push_back(gpi::Colour(entry[0] | entry[1] << 8 | entry[2] << 16));
        }
    }
    return b;
}

int16_t renderBitmapFormat() {
    Rect box{};
    if (!clipboardBounds(&box)) return 0;
    const ClipboardRendering rendering = getClipboardRendering();
    const int16_t depth = bitsPerPixelOf(rendering.bitmapMode);
    double dpi = std::clamp<int16_t>(rendering.resolution, 35, 5000);
    const double side = double(std::max(box.w, box.h)) * dpi / kUnitsPerInch;
    if (side > kMaxBitmapSide) dpi *= kMaxBitmapSide / side;
    const auto resolution = int16_t(std::max(1.0, std::floor(dpi)));
    if (const GraphClipboardOps* ops = getGraphClipboardOps(); ops && ops->renderBitmap) {
        GraphDocument scratch{};
        fillScratchDocument(&scratch);
        return ops->renderBitmap(&scratch, depthCodeOf(rendering.bitmapMode), resolution);
    }
    BitmapDescription description{depth, resolution, resolution,
                                  std::max(1, int32_t(std::lround(double(box.w) * resolution / kUnitsPerInch))),
                                  std::max(1, int32_t(std::lround(double(box.h) * resolution / kUnitsPerInch)))};
    Vgc* vgc = openVgc(kDeviceMemoryBitmap, 0, nullptr, &description);
    if (!vgc) return 0;
    drawClipboard(vgc, box, true);
    std::unique_ptr<gpi::Bitmap> bitmap = readBitmap(vgc, description.width, description.height, depth);
    closeVgc(vgc);
    if (!bitmap) return 0;
    return putClipboardData(kClipBitmap, kClipHandle | kClipIsOpen, bitmap.release(), 0);
}

int16_t renderMetafileFormat() {
    Rect box{};
    if (!clipboardBounds(&box)) return 0;
    if (const GraphClipboardOps* ops = getGraphClipboardOps(); ops && ops->renderMetafile) {
        GraphDocument scratch{};
        fillScratchDocument(&scratch);
        return ops->renderMetafile(&scratch);
    }
    MetafileSize size{std::max(1, int32_t(std::lround(double(box.w) * kTwipsPerInch / kUnitsPerInch))),
                      std::max(1, int32_t(std::lround(double(box.h) * kTwipsPerInch / kUnitsPerInch)))};
    Vgc* vgc = openVgc(kDeviceOs2Metafile, 0, nullptr, &size);
    if (!vgc) return 0;
    drawClipboard(vgc, box, false);
    auto* metafile = reinterpret_cast<gpi::Metafile*>(queryVgcValue(vgc, 11));
    closeVgc(vgc);
    if (!metafile) return 0;
    return putClipboardData(kClipMetafile, kClipHandle | kClipIsOpen, metafile, 0);
}

} // namespace

int16_t renderGraphClipboard() {
    if (!clipboardElements) return 0;
    // The clipboard layer hands out the exchange file: created exclusively,
    // under a name nobody can foresee.
    StreamFile stream{};
    char path[kMaxPath];
    if (!createClipboardFile(&stream, path)) {
        showMessage(ids::graph::fileNotSaved, 1, path);
        return 0;
    }
    const int16_t written = writeGraphStream(&stream, path);
    const int16_t closed = closeStream(&stream);
    if (!written || !closed) {
        if (written) showMessage(ids::graph::fileNotSaved, 1, path);
        deleteFile(path);
        return 0;
    }
    // The clipboard deletes the file once it has read it.
    if (putClipboardData(kGraphClipboardFormat, kClipLengthPrefix | kClipFile | kClipIsOpen, path, 0)) return 1;
    if (fileExists(path)) deleteFile(path);
    return 0;
}

int16_t renderClipboardFormats(const char* name) {
    if (name) {
        if (std::strcmp(name, kClipBitmap) == 0) return renderBitmapFormat();
        if (std::strcmp(name, kClipMetafile) == 0) return renderMetafileFormat();
        if (std::strcmp(name, kGraphClipboardFormat) == 0) return renderGraphClipboard();
        return 0;
    }
    const ClipboardRendering rendering = getClipboardRendering();
    int16_t ok = 1;
    if (rendering.renderBitmap && !renderBitmapFormat()) ok = 0;
    if (rendering.renderMetafile && !renderMetafileFormat()) ok = 0;
    if (!renderGraphClipboard()) ok = 0;
    return ok;
}
