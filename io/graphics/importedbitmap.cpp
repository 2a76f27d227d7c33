// The bitmap element of the picture readers.
#include "io/graphics/importedbitmap.h"

#include "framework/base/memory.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"

namespace {
constexpr int64_t kImportedBitmapMicronsPerInch = 25400;
} // namespace

// The product is formed in 64 bits because pixels times 25400 can exceed 32 bits. Adding half the
// resolution before dividing rounds the result: 100 pixels at 96 dpi give (2540000 + 48) / 96 =
// 26458.
int32_t pictureLength(int32_t pixels, int16_t resolution) {
    if (resolution <= 0) return 0;
    return static_cast<int32_t>((int64_t{pixels} * kImportedBitmapMicronsPerInch + resolution / 2) / resolution);
}

GraphElement* addPictureElement(GraphDocument* d, PixelImage* image, const Rect& box, int16_t group) {
    ElementParams p{};
    p.bitmap = BitmapParams{box.x, box.y, box.w, box.h, 0, *image, ""};
    GraphElement* e = createGraphObject(d, elementtype::bitmap, &p, group, 0);
    // On success the element holds the palette and pixel pointers copied through the parameters,
    // so only the PixelImage record itself is freed below.
    if (!e) freeImageData(image);
    freeMem(image);
    return e;
}
