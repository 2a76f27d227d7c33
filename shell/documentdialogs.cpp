// The New chooser and the About box.
#include "shell/documentdialogs.h"

#include <algorithm>
#include <vector>

#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graphics/drivers/drivers.h"
#include "resources/stringids.h"

namespace {

// Runs two forms built from resource templates, each opened, given its help number, run until it
// ends and closed again in one call. The chooser turns the number of the item that ended the form
// into a document kind. The About box fills in its texts and has its logo painted by a callback,
// which reads two bitmaps out of the same form while it runs.
constexpr int16_t kFormFlags = 5;
constexpr int16_t kNewHelp = 21001, kAboutHelp = 21701;

namespace newitem {
constexpr int16_t graph = 2, table = 3, library = 6;
} // namespace newitem
namespace aboutitem {
// The bitmap numbers also serve as indexes into the form's `items` array, so they must follow the
// template's item order.
constexpr int16_t firstBitmap = 2, secondBitmap = 3, logo = 4, version = 5, productLine = 6, noteA = 7, noteB = 17;
} // namespace aboutitem

constexpr ColourRecord kLogoColours[2] = {{28, 26, 82, 0}, {0, 150, 122, 0}};

// One bitmap of the template, without its last row and the padding the
// picture leaves on the right (13 pixels), in the colour, at the position.
void drawLogoBitmap(Vgc* vgc, const QplFormItem& item, const ColourRecord& colour, int32_t x, int32_t y) {
    const auto* record = static_cast<const QplBitmapRecord*>(item.data);
    if (!record || !record->data || record->widthBytes <= 0 || record->height <= 1) return;
    // With widthBytes 10 and height 40 this gives 80 - 13 = 67 pixels and 39 rows.
    const int32_t width = 8 * record->widthBytes - 13, rows = record->height - 1;
    if (width <= 0) return;
    // Each row of the copy is rounded up to whole 16-bit units: 67 pixels take 82 / 16 = 5 units,
    // or 10 bytes.
    const int32_t padded = (width + 15) / 16 * 2;
    const auto* source = reinterpret_cast<const uint8_t*>(record->data);
    std::vector<uint8_t> bits(static_cast<size_t>(padded) * rows, 0);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t b = 0; b < std::min<int32_t>(padded, record->widthBytes); ++b) {
            // Source rows lie widthBytes apart and rows of the copy `padded` apart, so the two
            // offsets differ.
            uint8_t byte = source[r * record->widthBytes + b];
            const int32_t firstBit = b * 8;
            // Clears the pixels beyond the width. At 67 pixels, byte 8 starts at bit 64 and keeps
            // 3 bits (mask 0xE0); byte 9 keeps none.
            if (firstBit + 8 > width) byte &= static_cast<uint8_t>(0xFF << (8 - std::max(0, width - firstBit)));
            bits[static_cast<size_t>(r * padded + b)] = byte;
        }
    const MonoBitmap bitmap{bits.data(), static_cast<int16_t>(rows), static_cast<int16_t>(width)};
    const ColourRecord colours[2] = {colour, colour};
    const Rect target{x, y, width, rows};
    drawMonoBitmap(vgc, &target, 2, &bitmap, colours);
}

// Draws both bitmaps at the same point, the second over the first, each in its own colour.
// `userData` must be the open form.
int paintLogo(Vgc* vgc, QplFormItem*, int32_t x, int32_t y, void* userData, Rect*) {
    auto* form = static_cast<QplForm*>(userData);
    drawLogoBitmap(vgc, form->items[aboutitem::firstBitmap], kLogoColours[0], x, y);
    drawLogoBitmap(vgc, form->items[aboutitem::secondBitmap], kLogoColours[1], x, y);
    return 1;
}

} // namespace

int16_t runNewDocumentDialog() {
    QplForm form{};
    if (!openForm(&form, "RSCNEW", 0, nullptr, kFormFlags)) return newdocument::cancelled;
    form.helpId = kNewHelp;
    // Any result other than the three kinds below, however the form ended, counts as cancelled.
    const int16_t result = runForm(&form, 0);
    closeForm(&form);
    switch (result) {
        case newitem::graph: return newdocument::graph;
        case newitem::table: return newdocument::table;
        case newitem::library: return newdocument::graphicsLibrary;
        default: return newdocument::cancelled;
    }
}

void showAboutBox() {
    QplForm form{};
    if (!openForm(&form, "RSCLOGO", 0, nullptr, kFormFlags)) return;
    form.helpId = kAboutHelp;
    // The callback gets a pointer to this local form, which stays valid because runForm returns
    // before the form is closed.
    setFormItemCallbacks(&form, aboutitem::logo, paintLogo, nullptr, &form);
    // These two items only supply bitmap data; paintLogo does the drawing.
    showFormItem(&form, aboutitem::firstBitmap, 0);
    showFormItem(&form, aboutitem::secondBitmap, 0);
    setFormItemText(&form, aboutitem::productLine, getResString(ids::graph::aboutProductLine));
    setFormItemText(&form, aboutitem::version, getResString(ids::graph::aboutVersion));
    setFormItemText(&form, aboutitem::noteA, getResString(ids::graph::aboutNoteA));
    setFormItemText(&form, aboutitem::noteB, getResString(ids::graph::aboutNoteB));
    runForm(&form, 0);
    closeForm(&form);
}
