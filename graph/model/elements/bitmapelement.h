// Bitmap elements (type 11): a raster image placed into a rectangle of the
// page, turned in quarter turns; the record, its parameters, the class row
// and the size change with its undo step.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "graph/model/element.h"
#include "graphics/pixelimage.h"

struct ElementClass;
struct GraphDocument;
struct QplWindow;

// The element owns the image's palette and pixel data from create until
// destroy; byte copies get their own duplicates through copyOwnedData. The
// zero-terminated name follows the record.
struct BitmapElement {
    GraphElement header;
    Rect placement;   // the unturned image; (x, y) is the point it turns about
    int16_t rotation; // 0, 900, 1800 or 2700
    PixelImage image;
};

// create takes over the image's palette and data; when it fails (null)
// they still belong to the caller.
struct BitmapParams {
    int32_t x, y, width, height;
    int16_t rotation;
    PixelImage image;
    const char* name; // null or "" for none
};

// The undo data of a size change.
struct BitmapSizeUndo {
    int32_t position; // of the element in the document's list, from 1
    int32_t width, height;
    int16_t resolution;
};

extern const ElementClass kBitmapClass;

const char* bitmapName(const BitmapElement* bitmap);

// The turn a bitmap at `rotation` takes after turning by `angle` (tenths of
// a degree): the nearest quarter, 0 to 2700.
int16_t turnBitmapRotation(int16_t rotation, int32_t angle);

// Gives the element the record's width, height and resolution, keeping its
// former ones in a new record: type 0 (a change) and 1 (undo) push that
// record as the next undo step, type 2 (redo) releases it; type -1 only
// releases `record`. 0 when the push failed (undo is then abandoned, the
// change stays).
int16_t bitmapSizeUndo(QplWindow* view, void* record, int16_t type);

// The new placement size from the resolution and the two factors of the
// bitmap dialog (a factor not above 0 counts as 0.1), applied as one undo
// step. 1, or 0 when the element is no bitmap or the step failed.
int16_t resizeBitmap(GraphDocument* document, BitmapElement* bitmap, int16_t resolution, double factorX,
                     double factorY);
// The dialog's factor of the placement's width (or height) to the image's.
double getBitmapFactor(const BitmapElement* bitmap, bool vertical);
