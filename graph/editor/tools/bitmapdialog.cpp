// The bitmap dialog ("RSCBMP" 0).
#include "graph/editor/tools/bitmapdialog.h"

#include <cstdio>
#include <memory>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/graphdocument.h"

namespace {

namespace bitmapitem {
// Width, height and depth are filled in for display and not read back; the resolution and the two
// factors are what OK takes from the form.
constexpr int16_t ok = 3, resolution = 5, width = 9, height = 10, depth = 12, factorX = 15, factorY = 17;
} // namespace bitmapitem

constexpr int16_t kBitmapHelp = 23507;
constexpr int16_t kBitmapDialogFormFlags = 5; // titled, centred
// The resolution's range leaves out 0, by which the size is divided.
constexpr int16_t kMinResolution = 1, kMaxResolution = 30000;

} // namespace

// Answers 0 for a null argument, another element type, a form that does not open, a cancelled
// dialog or a resize that resizeBitmap reports as no change.
int16_t editBitmapProperties(GraphDocument* d, GraphElement* element) {
    if (!d || !element || element->type != elementtype::bitmap) return 0;
    // The cast relies on the type test above; without it the image fields would be read from some
    // other kind of element.
    auto* bitmap = reinterpret_cast<BitmapElement*>(element);
    auto form = std::make_unique<QplForm>();
    if (!openForm(form.get(), "RSCBMP", 0, nullptr, kBitmapDialogFormFlags)) return 0;
    form->helpId = kBitmapHelp;
    setFormItemInt(form.get(), bitmapitem::width, bitmap->image.width);
    setFormItemInt(form.get(), bitmapitem::height, bitmap->image.height);
    setFormSpinRange(form.get(), bitmapitem::resolution, kMinResolution, kMaxResolution);
    setFormItemInt(form.get(), bitmapitem::resolution, bitmap->image.resolution);
    char depth[32];
    std::snprintf(depth, sizeof depth, "%i Bit", int(bitmap->image.bitsPerPixel));
    setFormItemText(form.get(), bitmapitem::depth, depth);
    setFormItemNumber(form.get(), bitmapitem::factorX, "%-.6g", getBitmapFactor(bitmap, false));
    setFormItemNumber(form.get(), bitmapitem::factorY, "%-.6g", getBitmapFactor(bitmap, true));
    const int16_t result = runForm(form.get(), bitmapitem::resolution);
    int16_t changed = 0;
    // Leaving by another item than OK skips this block, so the element and the document's modified
    // mark stay as they were.
    if (result == bitmapitem::ok) {
        // The top of the spin range, 30000, lies below the int16_t limit of 32767, so a value
        // within the range survives the narrowing.
        const auto resolution = static_cast<int16_t>(getFormItemInt(form.get(), bitmapitem::resolution));
        const double fx = getFormItemNumber(form.get(), bitmapitem::factorX);
        const double fy = getFormItemNumber(form.get(), bitmapitem::factorY);
        changed = resizeBitmap(d, bitmap, resolution, fx, fy);
        if (changed) d->modified = 1;
    }
    closeForm(form.get());
    return changed;
}
