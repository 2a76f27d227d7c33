// The preview picture of graph files (chunk 1): the page drawn into a memory
// bitmap of at most 148 x 136 pixels, stored as an image record.
#include <algorithm>

#include "framework/files/streamfile.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/drivers/drivers.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "graphics/vgc.h"

namespace {

// Global: installed by the graphics export at start-up.
const GraphPreviewOps* previewOps = nullptr;

constexpr int16_t kPreviewResolution = 72;
// One page unit is a thousandth of a millimetre, since an inch is 25.4 mm.
constexpr int16_t kPageUnitsPerInch = 25400;

// The picture's size: the page's proportions inside the largest size.
void previewSize(const GraphDocument* d, int32_t* width, int32_t* height) {
    const double pw = std::max(d->pageWidth, 1), ph = std::max(d->pageHeight, 1);
    // The smaller ratio wins, so both sides fit and the proportions stay. A page of 210000 x
    // 297000 units gives 148/210000 = 0.000705 and 136/297000 = 0.000458; the second one makes a
    // picture of 96 x 136 pixels.
    const double scale = std::min(kPreviewMaxWidth / pw, kPreviewMaxHeight / ph);
    *width = std::clamp(int32_t(pw * scale + 0.5), 1, kPreviewMaxWidth);
    *height = std::clamp(int32_t(ph * scale + 0.5), 1, kPreviewMaxHeight);
}

void drawPage(GraphDocument* d, Vgc* vgc, int32_t width) {
    // The page's width in pixels at 72 dots per inch; the zoom then shrinks it to the picture.
    // With 210000 units this is 595.3, and a 96 pixel picture needs a zoom of about 0.161.
    const double pageAtResolution = double(std::max(d->pageWidth, 1)) * kPreviewResolution / kPageUnitsPerInch;
    const double zoom = width / pageAtResolution;
    const double matrix[6] = {zoom, 0, 0, zoom, 0, 0};
    setVgcMatrix(vgc, matrix);
    // Page coordinates start at (-W/2, -H/2), so half the page is given as the offset to bring the
    // page corner to the bitmap's corner.
    setVgcMapping(vgc, d->pageWidth / 2, d->pageHeight / 2, kPageUnitsPerInch, kPageUnitsPerInch);
    setVgcRounding(vgc, 1);
    FillAttr white = kDefaultFillAttr;
    white.kind = kFillSolid;
    white.colour = {255, 255, 255, 0};
    setFillAttr(vgc, white);
    vgc->drawMode = 1;
    drawRect(vgc, Rect{d->pageX, d->pageY, d->pageWidth, d->pageHeight});
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        // Only top-level elements are drawn from here; those with a group number are passed over,
        // as are hidden ones.
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (e && e->groupNumber == 0 && !(e->flags & elementflag::hidden)) drawElement(d, vgc, e, nullptr);
    }
}

} // namespace

void setGraphPreviewOps(const GraphPreviewOps* ops) { previewOps = ops; }

int16_t writeGraphPreview(GraphStream* s) {
    if (previewOps && previewOps->writePreview) return previewOps->writePreview(s);
    GraphDocument* d = s->document;
    BitmapDescription description{24, kPreviewResolution, kPreviewResolution, 0, 0};
    previewSize(d, &description.width, &description.height);
    Vgc* vgc = openVgc(kDeviceMemoryBitmap, 0, nullptr, &description);
    // Without a bitmap the file is written without preview; readers show
    // their grey box for it.
    if (!vgc) return 1;
    drawPage(d, vgc, description.width);
    BitmapBits bits{};
    int16_t ok = 1;
    // When the bits can't be had, the chunk is left out and the answer stays 1, so a missing
    // picture does not fail the save; only a failed write does.
    if (sendVgcEscape(vgc, kEscapeReadBits, reinterpret_cast<intptr_t>(&bits)) && bits.bits) {
        PixelImage image{};
        image.version = kImageVersion;
        image.bitsPerPixel = 24;
        image.resolution = kPreviewResolution;
        image.width = description.width;
        image.height = description.height;
        // Rows are padded to whole 32-bit words: 97 pixels need 291 bytes and take 292.
        image.bytesPerRow = (24 * image.width + 31) / 32 * 4;
        image.data = bits.bits;
        image.dataBytes = image.bytesPerRow * image.height;
        ok = beginChunk(&s->chunks, graphchunk::preview) && writeImage(s->stream, &image) && endChunk(&s->chunks);
    }
    // The image points at the context's bits without a copy, so the context is closed only after
    // the image is written.
    closeVgc(vgc);
    return ok;
}
