// The colour palette window: a grid control with one cell type of its own,
// the colour swatch, whose values are copies of fill records. A click on the
// grid is answered with the warning tone.
#include "shell/palettewindow.h"

#include <cstring>

#include "framework/base/memory.h"
#include "views/gridcontrol.h"
#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/dragdrop.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"

namespace {

static_assert(sizeof(FillAttr) <= kSwatchValueSize, "a swatch value holds a fill record");

// The frame: a mini title strip over the swatches, with room for the border.
constexpr int32_t kFrameWidth = kSwatchWidth + 8;
constexpr int32_t kFrameHeight = kSwatchCount * kSwatchHeight + 16 + 8;

// The palette window's user data while it lives.
struct PaletteWindow {
    QplWindow* grid;
    int32_t swatchType;
};

// The colours the swatches start with.
constexpr ColourRecord kSwatchColours[kSwatchCount] = {
    {255, 0, 0, 0},
    {0, 160, 0, 0},
    {0, 0, 255, 0},
    {255, 255, 0, 0},
};

int16_t releaseSwatch(GridModel*, intptr_t value) {
    freeMem(reinterpret_cast<void*>(value));
    return 1;
}

int drawSwatch(GridModel*, Vgc* vgc, int32_t x, int32_t y, intptr_t value) {
    if (!value) return 0;
    FillAttr fill;
    std::memcpy(&fill, reinterpret_cast<const void*>(value), sizeof fill);
    setFillAttr(vgc, fill);
    drawRect(vgc, Rect{x + 1, y + 1, kSwatchWidth - 1, kSwatchHeight - 1});
    return 1;
}

constexpr GridCellType kSwatchType{
    .release = releaseSwatch,
    .draw = drawSwatch,
};

// Fills a swatch cell with a new copy of a solid fill; a copy the grid does
// not take is freed here.
void setSwatch(PaletteWindow* pw, int32_t row, const ColourRecord& colour) {
    void* copy = allocMem(kSwatchValueSize);
    if (!copy) return;
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = colour;
    std::memcpy(copy, &fill, sizeof fill);
    const GridCellRecord cell{row, 0, kSwatchWidth, kSwatchHeight, pw->swatchType, reinterpret_cast<intptr_t>(copy)};
    if (!sendWindowMessage(pw->grid, gridmsg::setCell, reinterpret_cast<intptr_t>(&cell), 0)) freeMem(copy);
}

int32_t createPalette(QplWindow* w) {
    auto* pw = static_cast<PaletteWindow*>(allocMem(sizeof(PaletteWindow)));
    if (!pw) return 0;
    registerGridControl();
    int16_t width, height;
    getWindowSize(w, &width, &height);
    const Rect whole{0, 0, width, height};
    QplWindow* created = nullptr; // the control writes itself here as it is created
    pw->grid = createClassWindow(w, w, 0, kGridControlClass, nullptr, &whole, 1, &created);
    if (!pw->grid) {
        freeMem(pw);
        return 0;
    }
    pw->swatchType = sendWindowMessage(pw->grid, gridmsg::addCellType, reinterpret_cast<intptr_t>(&kSwatchType), 0);
    if (pw->swatchType >= 0)
        for (int32_t row = 0; row < kSwatchCount; ++row) setSwatch(pw, row, kSwatchColours[row]);
    w->userData = pw;
    return 1;
}

} // namespace

int32_t paletteWindowHandler(QplWindow* w, int32_t msg, intptr_t, intptr_t) {
    switch (msg) {
        case qplmsg::create: return createPalette(w);
        case gridmsg::clicked: beep(); return 1;
        case qplmsg::destroy:
            freeMem(w->userData);
            w->userData = nullptr;
            return 1;
        case qplmsg::hideQuery: return 1;
        default: return 0;
    }
}

QplWindow* openPaletteWindow(int32_t x, int32_t y) {
    registerWindowClass(kPaletteWindowClass, paletteWindowHandler);
    const Rect frame{x, y, kFrameWidth, kFrameHeight};
    return createClassWindow(nullptr, nullptr, qplstyle::miniTitle, kPaletteWindowClass, nullptr, &frame, 0, nullptr);
}

QplWindow* getPaletteGrid(QplWindow* palette) {
    auto* pw = palette ? static_cast<PaletteWindow*>(palette->userData) : nullptr;
    return pw ? pw->grid : nullptr;
}
