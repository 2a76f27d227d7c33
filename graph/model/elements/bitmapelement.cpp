// The bitmap class (type 11).
#include "graph/model/elements/bitmapelement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "framework/files/streamfile.h"
#include "framework/windows/window.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elements/shapeattributes.h"
#include "graph/model/elementtransform.h"
#include "graph/model/grapheditorops.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphstream.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Places a pixel image on the page: creates, draws, scales, loads and saves it, turns it in
// quarter steps and resizes it with undo. Each record owns the palette and pixel buffers of its
// image: createBitmap takes them over, copyBitmapData gives a copied record its own, and
// destroyBitmap frees them. The placement is the unturned box, and its corner x, y is the turning
// point. The bounds follow from placement and rotation through computeBitmapBounds, which has to
// run after a change to either, except for a plain move. Resizing goes through applyBitmapSize,
// which also stores the way back.
constexpr int32_t kBitmapSize = static_cast<int32_t>(sizeof(BitmapElement));
// Added to the undo size when a record is pushed and released when it is discarded, so both places
// must use this same value.
constexpr int32_t kSizeUndoBytes = 16;
// The image record's fixed part: data size, version, encoding, depth,
// resolution, stride, width, height and palette size.
constexpr int32_t kImageRecordBytes = 26;

BitmapElement* asBitmap(GraphElement* e) { return reinterpret_cast<BitmapElement*>(e); }
// The name begins directly behind the fixed record and has no pointer of its own.
char* bitmapNameOf(BitmapElement* b) { return reinterpret_cast<char*>(b) + kBitmapSize; }

// The palette bytes an image record holds: none above 8 bits per pixel.
int32_t paletteBytesOf(const PixelImage& image) {
    // Copying, the ownedBytes answer and the file length all use this count, so they agree on when
    // a palette exists. A palette pointer at more than 8 bits per pixel counts as none.
    return image.bitsPerPixel <= 8 && image.palette ? image.paletteBytes : 0;
}

// Null pixels or a size that is not positive count as no data, so callers need to test only for
// more than 0.
int32_t dataBytesOf(const PixelImage& image) { return image.data && image.dataBytes > 0 ? image.dataBytes : 0; }

// An offset from the turning point turned as rotatePoint turns it, but
// exactly: the corners of a turned image stay whole.
Point turnQuarter(Point d, int16_t rotation) {
    // Turns counter-clockwise on a page whose y grows downwards: with 900 the offset 9, 0 becomes
    // 0, -9. Values other than the three quarter turns leave the offset alone, which is why
    // rotations go through turnBitmapRotation first.
    switch (rotation) {
        case 900: return {d.y, -d.x};
        case 1800: return {-d.x, -d.y};
        case 2700: return {-d.y, d.x};
        default: return d;
    }
}

GraphElement* computeBitmapBounds(GraphDocument*, GraphElement* e) {
    BitmapElement* b = asBitmap(e);
    const Rect& p = b->placement;
    e->extent = 0;
    if (b->rotation == 0) {
        e->bounds = p;
        return e;
    }
    // The corners are those of the outermost pixels, hence w - 1 and h - 1. A 10 by 5 box at 100,
    // 100 turned by 900 covers x 100..104 and y 91..100, so the bounds are 100, 91, 5, 10.
    const Point corners[4] = {{0, 0}, {p.w - 1, 0}, {p.w - 1, p.h - 1}, {0, p.h - 1}};
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const Point& c : corners) {
        const Point t = turnQuarter(c, b->rotation);
        x0 = std::min(x0, p.x + t.x);
        y0 = std::min(y0, p.y + t.y);
        x1 = std::max(x1, p.x + t.x);
        y1 = std::max(y1, p.y + t.y);
    }
    e->bounds = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return e;
}

GraphElement* createBitmap(GraphDocument* d, const void* params) {
    const auto* p = static_cast<const BitmapParams*>(params);
    if (!d || !p) return nullptr;
    auto* b = reinterpret_cast<BitmapElement*>(appendNamedRecord(d, kBitmapSize, elementtype::bitmap, p->name));
    if (!b) return nullptr;
    b->placement = {p->x, p->y, p->width, p->height};
    // Snaps the given rotation to a quarter turn, the only kind turnQuarter handles.
    b->rotation = turnBitmapRotation(p->rotation, 0);
    // Copies the image structure with its pointers, not the pixels, so from here on the element
    // owns the buffers. When the function returns null before this line, they still belong to the
    // caller.
    b->image = p->image;
    return computeBitmapBounds(d, &b->header);
}

int destroyBitmap(GraphDocument* d, GraphElement* e) {
    // The image goes first, because its pointers lie in the record that destroyElementRecord
    // removes.
    freeImageData(&asBitmap(e)->image);
    return destroyElementRecord(d, e);
}

int editBitmap(GraphDocument* d, GraphElement* e, int32_t) { return d ? runEditorElementDialog(d, e) : 0; }

int32_t handleBitmapMessage(GraphDocument* d, int32_t message, GraphElement* e, intptr_t argument) {
    if (!e) return 0;
    // For this message argument is the address of an int32_t that receives the byte count.
    if (message == elementmsg::ownedBytes) {
        const PixelImage& image = asBitmap(e)->image;
        *reinterpret_cast<int32_t*>(argument) = paletteBytesOf(image) + dataBytesOf(image);
        return 1;
    }
    if (message == elementmsg::menuCommand && argument == static_cast<intptr_t>(ids::grapheditor::menuBitmap)) {
        editBitmap(d, e, 0);
        return 1;
    }
    return 0;
}

int getBitmapProperty(GraphElement* e, int32_t code, void* out) {
    if (code != propertycode::name) return 0;
    // A null out only asks whether the property exists. Otherwise the buffer must hold the name
    // and one more byte for the zero.
    if (out) {
        const int16_t length = std::max<int16_t>(e->nameLength, 0);
        std::memcpy(out, bitmapNameOf(asBitmap(e)), size_t(length));
        static_cast<char*>(out)[length] = 0;
    }
    return 1;
}

GraphElement* setBitmapProperty(GraphDocument* d, GraphElement* e, int32_t code, const void* in) {
    if (code != propertycode::name || !d) return nullptr;
    return renameElementRecord(d, e, kBitmapSize, static_cast<const char*>(in));
}

// A crossed box where the image would be.
void drawCrossedBox(Vgc* vgc, const Rect& r) {
    // The right and bottom lines lie inside the box: x 10 with width 5 ends at 14.
    const int32_t x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    const Point box[5] = {{r.x, r.y}, {x1, r.y}, {x1, y1}, {r.x, y1}, {r.x, r.y}};
    const Point diagonals[2][2] = {{{r.x, r.y}, {x1, y1}}, {{r.x, y1}, {x1, r.y}}};
    drawPolyline(vgc, 5, box);
    drawPolyline(vgc, 2, diagonals[0]);
    drawPolyline(vgc, 2, diagonals[1]);
}

// Draws only the image's pixels that reach into `clip` (page units), copied
// out, so that repainting a strip of a large image does not convert and
// scale the whole of it. Answers false where it cannot crop (a turned or
// run-length image, a clip that holds all of it): the caller draws it whole.
bool drawVisiblePart(Vgc* vgc, const BitmapElement* b, const Rect& clip) {
    const PixelImage& image = b->image;
    const Rect& p = b->placement;
    // Cutting out columns and rows needs plain rows of known length and an unturned placement, and
    // the divisions below need a width and height above zero.
    if (b->rotation != 0 || (image.encoding != 0 && image.encoding != 255) || !image.data || p.w <= 0 || p.h <= 0 ||
        !isImageUsable(image))
        return false;
    Rect seen{};
    // True tells the caller that the drawing is settled, so the image is not drawn whole either.
    if (!intersectRect(&seen, normalizedRect(clip), p)) return true; // nothing of it in sight
    const int64_t W = image.width, H = image.height;
    // Columns from the left, rows from the top, one pixel beyond each edge.
    const int32_t perByte = image.bitsPerPixel < 8 ? 8 / image.bitsPerPixel : 1;
    // With a placement 200 wide, an image of 100 columns and a visible part that starts 60 in,
    // this gives 60 * 100 / 200 - 1 = 29, which the next line lowers to 24 at 1 bit per pixel. The
    // products are taken in 64 bits so that large sizes do not overflow.
    int64_t c0 = std::max<int64_t>(0, (int64_t{seen.x - p.x} * W) / p.w - 1);
    c0 -= c0 % perByte;
    // The right border is rounded up before the extra pixel is added: a visible part that ends 100
    // in gives 50 + 1 = 51 for the same image.
    const int64_t c1 = std::min<int64_t>(W, (int64_t{seen.x + seen.w - p.x} * W + p.w - 1) / p.w + 1);
    const int64_t t0 = std::max<int64_t>(0, (int64_t{seen.y - p.y} * H) / p.h - 1);
    const int64_t t1 = std::min<int64_t>(H, (int64_t{seen.y + seen.h - p.y} * H + p.h - 1) / p.h + 1);
    if (c1 <= c0 || t1 <= t0) return true;
    // Everything is needed, so a copy would save nothing; the caller draws the original.
    if (c0 == 0 && t0 == 0 && c1 == W && t1 == H) return false;
    // The copy shares the palette with the original and gets only its own pixels, so only
    // part.data is freed at the end.
    PixelImage part = image;
    part.width = static_cast<int32_t>(c1 - c0);
    part.height = static_cast<int32_t>(t1 - t0);
    // Rows are padded to whole groups of 4 bytes: 27 columns at 8 bits take 27 bytes and get a row
    // of 28.
    part.bytesPerRow = static_cast<int32_t>((int64_t{part.width} * image.bitsPerPixel + 31) / 32 * 4);
    part.dataBytes = part.bytesPerRow * part.height;
    part.data = static_cast<uint8_t*>(allocMem(part.dataBytes));
    // Without memory for the part, false makes the caller draw the whole image instead.
    if (!part.data) return false;
    // Rows run bottom-up: the part's bottom row is the image's row H - t1.
    const int64_t rowBytes = (int64_t{part.width} * image.bitsPerPixel + 7) / 8;
    // Exact because c0 lies on a byte border: column 24 at 1 bit per pixel begins at byte 3.
    const int64_t skip = c0 * image.bitsPerPixel / 8;
    // With H 100, t0 10 and t1 40 the stored rows 60 to 89 are copied. The length is limited to
    // what is left of the source row, so the copy does not run into the next one.
    for (int64_t r = 0; r < part.height; ++r)
        std::memcpy(part.data + r * part.bytesPerRow, image.data + (H - t1 + r) * image.bytesPerRow + skip,
                    size_t(std::min<int64_t>(rowBytes, image.bytesPerRow - skip)));
    // Maps a pixel border back to the page. The enlarged part has to be drawn at its own borders
    // and not at those of the clip, or it would be stretched: columns 24 to 51 of the example
    // cover 48 to 102.
    const auto at = [](int32_t origin, int32_t size, int64_t pixel, int64_t pixels) {
        return origin + static_cast<int32_t>(pixel * size / pixels);
    };
    const int32_t x0 = at(p.x, p.w, c0, W), x1 = at(p.x, p.w, c1, W);
    const int32_t y0 = at(p.y, p.h, t0, H), y1 = at(p.y, p.h, t1, H);
    drawImage(vgc, Rect{x0, y0, x1 - x0, y1 - y0}, &part, 0);
    freeMem(part.data);
    return true;
}

int drawBitmapElement(GraphDocument* d, Vgc* vgc, GraphElement* e, const Rect* clip) {
    BitmapElement* b = asBitmap(e);
    if (!beginElementDraw(vgc, e)) return 1;
    // Only the screen shows the placeholder; on other devices the image is drawn whatever the view
    // settings are. The box uses the bounds, which already allow for the rotation.
    if (d && vgc->kind == kDeviceScreen && (vgc->outlineView || d->showBitmaps == 0)) {
        setAttributesForDraw(vgc, nullptr, nullptr);
        setLineAttr(vgc, kOutlineViewPen);
        drawCrossedBox(vgc, e->bounds);
        return 1;
    }
    // drawVisiblePart answers true when it has drawn the part or nothing is in sight; only false,
    // or a missing clip, leads to the whole image.
    if (!clip || !drawVisiblePart(vgc, b, *clip)) drawImage(vgc, b->placement, &b->image, b->rotation);
    endElementDraw(vgc);
    return 1;
}

// A byte copy gets its own palette and pixels; a moved record keeps them.
GraphElement* copyBitmapData(GraphDocument*, GraphElement* e, int16_t flags) {
    // Bit 1 marks a moved record, whose buffers have no second owner.
    if (flags & 1) return e;
    // A byte copy still points to the buffers of its source here. Both new buffers are allocated
    // before either pointer is replaced, so after a failure the record still holds the source's
    // pointers and must not free them.
    PixelImage& image = asBitmap(e)->image;
    int32_t* palette = nullptr;
    uint8_t* data = nullptr;
    if (const int32_t bytes = paletteBytesOf(image); bytes > 0) {
        palette = static_cast<int32_t*>(allocMem(bytes));
        if (!palette) return nullptr;
        std::memcpy(palette, image.palette, size_t(bytes));
    }
    if (const int32_t bytes = dataBytesOf(image); bytes > 0) {
        data = static_cast<uint8_t*>(allocMem(bytes));
        if (!data) {
            freeMem(palette);
            return nullptr;
        }
        std::memcpy(data, image.data, size_t(bytes));
    }
    // Stores null where there was nothing to copy, so the copy never keeps a pointer that belongs
    // to the source.
    image.palette = palette;
    image.data = data;
    return e;
}

GraphElement* moveBitmap(GraphDocument*, GraphElement* e, int32_t dx, int32_t dy) {
    BitmapElement* b = asBitmap(e);
    e->bounds.x += dx;
    e->bounds.y += dy;
    b->placement.x += dx;
    b->placement.y += dy;
    return e;
}

int transformBitmap(GraphDocument* d, GraphElement* e, const ElementTransform* t) {
    BitmapElement* b = asBitmap(e);
    // The shift comes first, so a scaling in the same transform works on the shifted corner.
    if (t->flags & transformflag::shift) moveBitmap(d, e, t->dx, t->dy);
    if (t->flags & transformflag::scale) {
        Rect& p = b->placement;
        scalePoint(*t, &p.x, &p.y);
        // A quarter turn puts the image's width along the page's y.
        const bool across = b->rotation == 900 || b->rotation == 2700;
        // An image turned by 900 therefore gets its height doubled by scaleX 2 and scaleY 1, as
        // its height runs along the page's x.
        const int32_t width = clampCoordinate(p.w * (across ? t->scaleY : t->scaleX));
        const int32_t height = clampCoordinate(p.h * (across ? t->scaleX : t->scaleY));
        p.w = width;
        p.h = height;
    }
    computeBitmapBounds(d, e);
    return 1;
}

int rotateBitmap(GraphDocument* d, GraphElement* e, const Rotation* rotation) {
    BitmapElement* b = asBitmap(e);
    // The image takes only quarter turns, while its corner is turned by the full angle below. A
    // turn by 300 from 0 leaves the rotation at 0 and still moves the corner; the rest of the
    // angle is not kept.
    b->rotation = turnBitmapRotation(b->rotation, rotation->angle);
    rotatePoint(&b->placement.x, &b->placement.y, *rotation);
    computeBitmapBounds(d, e);
    return 1;
}

// Answers 1 with the element unchanged; the record has no field for a skew.
int leaveSkewed(GraphDocument*, GraphElement*, DistortParams*) { return 1; }
int leaveMirrored(GraphDocument*, GraphElement*, int32_t, int32_t, int16_t) { return 1; }

// The pointer stays where it is.
int keepSnapPoint(GraphDocument*, GraphElement*, int32_t, Point*, int16_t*) { return 1; }

// Pass 1, outside groups: the bitmap dialog.
int addBitmapMenuEntries(GraphDocument*, GraphElement* e, ContextMenuSpec* menu, int16_t flag) {
    // The identifier added here is the one handleBitmapMessage compares with when the menu command
    // arrives.
    if (flag == 1 && e && menu && e->groupNumber == 0)
        appendMenuEntry(menu, 1, 0, static_cast<int32_t>(ids::grapheditor::menuBitmap));
    return 0;
}

// File data: the placement (corners before 0x40401), the turn (from
// 0x40401), the image record, the name. The header's data length is not
// consulted: older writers did not store a true one.
int readBitmapElement(GraphStream* s, const ElementFileHeader* fileHeader) {
    const ElementFileHeader& h = *fileHeader;
    int32_t v[4];
    for (int32_t& c : v)
        if (!readCoordinate(s, &c)) return 0;
    BitmapParams params{v[0], v[1], v[2], v[3], 0, {}, nullptr};
    if (s->version < graphversion::showBitmapsBit) {
        // The old corners are both part of the image, hence the + 1: 10 and 109 give a width of
        // 100. The rotation stays 0 for these files.
        params.width = v[2] - v[0] + 1;
        params.height = v[3] - v[1] + 1;
    } else if (!readInt16(s->stream, &params.rotation)) {
        s->readStatus = -2;
        return 0;
    }
    if (!readImage(s->stream, &params.image)) {
        // Status 1 of the stream is passed on as lack of memory and also ends the reading.
        if (s->stream->status == 1) s->outOfMemory = s->done = 1;
        return 0;
    }
    // A negative length is taken as 0, so the buffer has at least its terminating zero.
    std::string name(size_t(std::max<int16_t>(h.nameLength, 0)) + 1, '\0');
    if (!readElementName(s, name.data(), h.nameLength)) {
        // From readImage until createBitmap succeeds the buffers belong to this function, so each
        // failure in between has to free them.
        freeImageData(&params.image);
        return 0;
    }
    params.name = name.c_str();
    GraphElement* e = createBitmap(s->document, &params);
    // After a success the element owns the buffers and params.image must be left alone.
    if (!e) freeImageData(&params.image);
    return adoptReadElement(s, &h, e);
}

int writeBitmapElement(GraphStream* s, ElementFileHeader* h, GraphElement* e) {
    BitmapElement* b = asBitmap(e);
    const PixelImage& image = b->image;
    // The true length, so that a reader may skip the record by it.
    h->dataLength = 14 + kImageRecordBytes + paletteBytesOf(image) + dataBytesOf(image) + e->nameLength;
    const Rect& p = b->placement;
    return writeElementHeader(s, h) && writeCoordinate(s, p.x) && writeCoordinate(s, p.y) && writeCoordinate(s, p.w) &&
           writeCoordinate(s, p.h) && writeInt16(s->stream, b->rotation) && writeImage(s->stream, &image) &&
           (e->nameLength == 0 || writeBytes(s->stream, bitmapNameOf(b), e->nameLength));
}

// The size change of both directions, on the document itself.
int16_t applyBitmapSize(GraphDocument* d, BitmapSizeUndo* record, int16_t type) {
    // Type -1 discards a record without applying it. Only here is record freed, because
    // resizeBitmap passes one from its own stack with type 0. The memory is freed even when there
    // is no document.
    if (type == -1) {
        if (d) releaseUndoSize(d, kSizeUndoBytes);
        freeMem(record);
        return 1;
    }
    if (!d) return 0;
    // The undo record names the element by its position and not by an address, so the type is
    // checked before the record is treated as a bitmap.
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, record->position));
    if (!e || e->type != elementtype::bitmap) return 0;
    BitmapElement* b = asBitmap(e);
    // The way back is allocated before anything changes, so a lack of memory leaves the bitmap as
    // it was.
    auto* previous = static_cast<BitmapSizeUndo*>(allocMem(sizeof(BitmapSizeUndo)));
    if (!previous) {
        abandonUndo(d, 0);
        return 0;
    }
    *previous = {record->position, b->placement.w, b->placement.h, b->image.resolution};
    // Starts with the old bounds and is extended by the new ones, so the strip a smaller bitmap
    // gives up is repainted too.
    Rect area = e->bounds;
    b->placement.w = record->width;
    b->placement.h = record->height;
    b->image.resolution = record->resolution;
    computeBitmapBounds(d, e);
    extendRect(&area, e->bounds);
    invalidateDocumentRect(d, area);
    // Type 2 applies the size without leaving a way back, so the saved values are dropped.
    if (type == 2) {
        freeMem(previous);
        return 1;
    }
    // Once pushed, previous belongs to the undo list and comes back through bitmapSizeUndo; only a
    // failed push leaves it to be freed here.
    if (!pushUndoRecord(d, previous, bitmapSizeUndo, type == 1 ? 1 : 0, ids::grapheditor::undoChangeElement)) {
        freeMem(previous);
        abandonUndo(d, 0);
        return 0;
    }
    addUndoSize(d, kSizeUndoBytes);
    return 1;
}

} // namespace

int16_t turnBitmapRotation(int16_t rotation, int32_t angle) {
    // Taken into 0..3599 first, so that a negative turn also goes to the
    // nearest quarter.
    const int32_t turned = ((rotation + angle) % 3600 + 3600) % 3600;
    // Adding 450 before the whole division rounds to the nearest quarter: 449 gives 0 and 450
    // gives 900. The last modulo is needed near a full turn, where 3200 would otherwise give 3600
    // instead of 0.
    return static_cast<int16_t>((turned + 450) / 900 * 900 % 3600);
}

int16_t bitmapSizeUndo(QplWindow* view, void* record, int16_t type) {
    // A missing view gives a null document, with which applyBitmapSize can still free the record
    // for type -1.
    GraphDocument* d = view ? static_cast<GraphDocument*>(view->userData) : nullptr;
    return applyBitmapSize(d, static_cast<BitmapSizeUndo*>(record), type);
}

double getBitmapFactor(const BitmapElement* bitmap, bool vertical) {
    const int32_t pixels = vertical ? bitmap->image.height : bitmap->image.width;
    const int32_t size = vertical ? bitmap->placement.h : bitmap->placement.w;
    if (pixels <= 0) return 0.0;
    // The size is first turned into a whole number of dots: 12700 at resolution 300 gives 150, and
    // with 300 image pixels the factor is 0.5. An image without pixels has already answered 0.
    return std::round(double(size) * bitmap->image.resolution / 25400.0) / pixels;
}

int16_t resizeBitmap(GraphDocument* d, BitmapElement* bitmap, int16_t resolution, double factorX, double factorY) {
    if (!d || !bitmap || bitmap->header.type != elementtype::bitmap || resolution <= 0) return 0;
    // Written as a negated comparison so that a NaN also ends up as 0.1, along with zero and
    // negative factors.
    if (!(factorX > 0)) factorX = 0.1;
    if (!(factorY > 0)) factorY = 0.1;
    // The inverse of getBitmapFactor: 300 pixels with factor 0.5 at resolution 300 give 12700. The
    // record lives on the stack, which is allowed because type 0 does not keep or free it.
    BitmapSizeUndo record{findRecordIndex(d->elements, bitmap),
                          clampCoordinate(std::trunc(bitmap->image.width * factorX * 25400.0 / resolution)),
                          clampCoordinate(std::trunc(bitmap->image.height * factorY * 25400.0 / resolution)),
                          resolution};
    return applyBitmapSize(d, &record, 0);
}

// Points into the record itself, so the result is good only as long as the record stays in its
// place.
const char* bitmapName(const BitmapElement* bitmap) { return reinterpret_cast<const char*>(bitmap) + kBitmapSize; }

// destroy and copyOwnedData belong together: whatever buffer one of them handles, the other must
// handle too, or copies would share memory or leak it.
const ElementClass kBitmapClass{
    .create = createBitmap,
    .destroy = destroyBitmap,
    .handleMessage = handleBitmapMessage,
    .getProperty = getBitmapProperty,
    .setProperty = setBitmapProperty,
    // No creation tool: bitmaps come from imports and pasting.
    .computeBounds = computeBitmapBounds,
    .draw = drawBitmapElement,
    .copyOwnedData = copyBitmapData,
    .move = moveBitmap,
    .transform = transformBitmap,
    // No outline while dragging.
    .rotate = rotateBitmap,
    .skew = leaveSkewed,
    .mirror = leaveMirrored,
    // No polyline form; hit wherever the bounds are.
    .findSnapPoint = keepSnapPoint,
    .addMenuEntries = addBitmapMenuEntries,
    .editProperties = editBitmap,
    .readElement = readBitmapElement,
    .writeElement = writeBitmapElement,
    .nameId = ids::grapheditor::bitmap,
};
