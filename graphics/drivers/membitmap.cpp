// The memory bitmap driver (kind 8): drawing into an image of a given size
// and depth through the GPI renderer; escape 5 hands out its bits and
// palette in the layout of an OS/2 bitmap file.
#include <cstring>

#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "graphics/drivers/drivers.h"
#include "graphics/drivers/renderer.h"
#include "graphics/vgc.h"
#include "platform/gpi/bitmap.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "resources/stringids.h"

namespace {

// Owned by the context: the surface, its space and the blocks of escape 5.
// The renderer's state comes first (the drawing slots take it from there).
struct BitmapState {
    RendererState renderer;
    // Null once query 11 has handed the image to the caller. From then on escape 5 fails and
    // bitmapClose has no surface left to destroy.
    gpi::Surface* surface;
    int16_t bitsPerPixel;
    int16_t resolution[2];
    int32_t headerSize;
    int32_t bitsSize;
    // Both blocks stay null, with sizes of 0, while no bits are held; escape 5 replaces them as a
    // pair.
    uint8_t* header;
    uint8_t* bits;
};

BitmapState* stateOfMemBitmap(Vgc* vgc) { return static_cast<BitmapState*>(vgc->driverState); }

// Low byte first whatever the machine's byte order: 0x1234 is stored as 34 12. Bits above the
// sixteenth are dropped.
void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// Clearing the pointers lets escape 5, escape 6 and bitmapClose follow one another without
// releasing a block twice.
void freeBits(BitmapState* s) {
    freeMem(s->header);
    freeMem(s->bits);
    s->header = nullptr;
    s->bits = nullptr;
    s->headerSize = s->bitsSize = 0;
}

// The space draws on the surface, so it is closed first. Either may already be null after query
// 11.
void releaseSpace(BitmapState* s) {
    if (s->renderer.ps) gpi::closePresSpace(s->renderer.ps);
    if (s->surface) gpi::destroySurface(s->surface);
    s->renderer.ps = nullptr;
    s->surface = nullptr;
}

// The context's fields are set only at the end, so a failed open frees the state and leaves the
// context as it was.
int16_t bitmapOpen(Vgc* vgc, int16_t, void*, void* parameter) {
    const auto* d = static_cast<const BitmapDescription*>(parameter);
    auto* s = static_cast<BitmapState*>(allocMem(sizeof(BitmapState)));
    if (!s) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    // A null description counts as a bad depth, which keeps the size from being read through it.
    // 16 bits a pixel is refused.
    const bool depthOk =
        d && (d->bitsPerPixel == 1 || d->bitsPerPixel == 4 || d->bitsPerPixel == 8 || d->bitsPerPixel == 24);
    s->surface = depthOk ? gpi::createSurface(d->width, d->height) : nullptr;
    if (!s->surface) {
        freeMem(s);
        showPlainMessage(ids::framework::systemFailed);
        return 0;
    }
    gpi::PresSpace* ps = gpi::openPresSpace(s->surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, d->width, d->height}));
    initRendererState(&s->renderer, ps, nullptr, 1, 15);
    s->renderer.width = d->width;
    setRendererHeight(&s->renderer, d->height);
    s->bitsPerPixel = d->bitsPerPixel;
    s->resolution[0] = d->resolutionX;
    s->resolution[1] = d->resolutionY;
    vgc->device = reinterpret_cast<uintptr_t>(ps);
    vgc->driverState = s;
    vgc->driver = &kMemoryBitmapDriver;
    return 1;
}

int16_t bitmapClose(Vgc* vgc) {
    BitmapState* s = stateOfMemBitmap(vgc);
    if (!s) return 1;
    releaseSpace(s);
    freeBits(s);
    freeRendererState(&s->renderer);
    freeMem(s);
    vgc->driverState = nullptr;
    return 1;
}

// Escape 5: the header block (file header, information header, palette)
// and the bits, read bottom-up.
int16_t readBits(Vgc* vgc, BitmapBits* out) {
    BitmapState* s = stateOfMemBitmap(vgc);
    if (!s->surface) {
        showPlainMessage(ids::framework::systemFailed);
        return 0;
    }
    // This ends the life of the blocks an earlier escape 5 handed out.
    freeBits(s);
    const int32_t w = s->renderer.width, h = s->renderer.height, bits = s->bitsPerPixel;
    // Rows are padded to whole 4-byte units: 10 pixels of 24 bits need 30 bytes, and (240 + 31) /
    // 32 * 4 gives 32.
    const int32_t rowSize = (bits * w + 31) / 32 * 4;
    // Four bytes an entry: 8 for 1 bit, 64 for 4 bits, 1024 for 8 bits. 24-bit images have no
    // palette.
    const int32_t paletteSize = bits <= 8 ? 4 * (1 << bits) : 0;
    s->headerSize = kBitmapFileHeaderSize + paletteSize;
    s->bitsSize = h * rowSize;
    s->header = static_cast<uint8_t*>(allocMem(s->headerSize));
    s->bits = static_cast<uint8_t*>(allocMem(s->bitsSize));
    // One block may have been allocated when the other failed; freeBits drops both.
    if (!s->header || !s->bits) {
        freeBits(s);
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    uint8_t* hd = s->header;
    hd[0] = 'B', hd[1] = 'M';
    put32(hd + 2, kBitmapFileHeaderSize);
    // The offset of the bits counted from the file's start, which holds when the bits are written
    // straight after the header block.
    put32(hd + 10, static_cast<uint32_t>(kBitmapFileHeaderSize + paletteSize));
    uint8_t* info = hd + 14;
    put32(info, 64);
    put32(info + 4, static_cast<uint32_t>(w));
    put32(info + 8, static_cast<uint32_t>(h));
    put16(info + 12, 1);
    put16(info + 14, static_cast<uint32_t>(bits));
    // Dots per inch become dots per metre, an inch being 254/10000 m: 300 gives 11811, rounded
    // down.
    put32(info + 24, static_cast<uint32_t>(s->resolution[0] * 10000 / 254));
    put32(info + 28, static_cast<uint32_t>(s->resolution[1] * 10000 / 254));
    const gpi::Bitmap b = gpi::readBits(s->surface, gpi::Bounds{0, 0, w, h}, static_cast<int16_t>(bits));
    // The copy takes bitsSize bytes, so rowSize has to agree with the row padding of the bitmap
    // just read.
    std::memcpy(s->bits, b.bits.data(), static_cast<size_t>(s->bitsSize));
    for (size_t i = 0; i < b.palette.size() && bits <= 8; ++i)
        put32(hd + kBitmapFileHeaderSize + 4 * i, b.palette[i]); // blue, green, red, 0
    // The caller only borrows these pointers: they end with the next escape 5, escape 6 or the
    // closing of the context.
    out->bits = s->bits;
    out->palette = bits <= 8 ? hd + kBitmapFileHeaderSize : nullptr;
    return 1;
}

intptr_t bitmapQueryKind(int16_t code) { return code == 0 ? 23 : 0; }

intptr_t bitmapQuery(Vgc* vgc, int16_t code) {
    BitmapState* s = stateOfMemBitmap(vgc);
    switch (code) {
        case 5: return s->resolution[0];
        case 6: return s->resolution[1];
        // A second query 11 returns 0, since the surface is cleared as it is handed over.
        case 11: {
            // The caller takes the image; the context draws no more.
            if (s->renderer.ps) gpi::closePresSpace(s->renderer.ps);
            s->renderer.ps = nullptr;
            gpi::Surface* surface = s->surface;
            s->surface = nullptr;
            return reinterpret_cast<intptr_t>(surface);
        }
        default: return queryRendererValue(&s->renderer, code);
    }
}

int16_t bitmapSet(Vgc*, int16_t, int32_t) { return 0; }

int16_t bitmapEscape(Vgc* vgc, int32_t code, intptr_t parameter) {
    if (code == 5) return readBits(vgc, reinterpret_cast<BitmapBits*>(parameter));
    // Escape 6 gives the blocks back early and reports 1 even when none are held.
    if (code == 6) {
        freeBits(stateOfMemBitmap(vgc));
        return 1;
    }
    return 0;
}

} // namespace

// Everything the renderer draws but arcs and handles (arcs become paths).
constinit const VgcDriver kMemoryBitmapDriver = addRendererSlots({
    .capBase = 1,
    .capLineWidth = 1,
    .capWideLines = 1,
    .drvOpen = bitmapOpen,
    .drvClose = bitmapClose,
    .drvTextPositioned = drawRendererTextPositioned,
    .drvPixels = drawRendererPixels,
    .drvQueryKind = bitmapQueryKind,
    .drvQuery = bitmapQuery,
    .drvSet = bitmapSet,
    .drvEscape = bitmapEscape,
});
