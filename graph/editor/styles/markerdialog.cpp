// The marker dialog ("RSCMARK" template 0).
#include "graph/editor/styles/markerdialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/base/alert.h"
#include "views/colourdialog.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/styles/colourgrid.h"
#include "graph/editor/styles/fillpatterndialog.h"
#include "graph/editor/styles/linestyle.h"
#include "graph/editor/styles/linestyledialog.h"
#include "graph/editor/styles/stylepaint.h"
#include "graph/editor/units.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/marker.h"
#include "graphics/vgc.h"

namespace {

namespace markitem {
// Item numbers in template 0 of RSCMARK. The callbacks compare against them and editMarker
// compares the result of runForm with ok and selectSame, so they must change together with the
// template.
constexpr int16_t symbols = 3, size = 4, unitName = 5, ok = 6, selectSame = 9, line = 10, fill = 11, preview = 13,
                  colour = 15;
} // namespace markitem

constexpr int16_t kMarkerHelp = 21503;
constexpr int16_t kMarkerDialogFormFlags = 5; // titled, centred

// The working copies of one dialog run, which the painters and callbacks reach through userData.
// The caller's records are written only by editMarker, after a confirming button.
struct MarkerEdit {
    QplForm form{};
    MarkerRecord marker{};
    ElementLineAttr line{};
    ElementFillAttr fill{};
    int16_t model = 0;
    int16_t unit = 0;
    int16_t sizeOnly = 0;
    int16_t fillAllowed = 0;
    // Set while editMarker fills the size field, so that markerCallback does not take the
    // formatted text for typed input.
    bool settingSize = false;
};

// Paints the 18 symbols as 6 columns by 3 rows in plain black, each half as large as the shorter
// cell side. In an item of 120 by 60 the cells are 20 by 20 and the symbols 10; index 8 falls in
// column 2, row 1, centred at x + 50, y + 30. symbolsMouse divides by the same cell sizes, so both
// must change together.
int paintSymbols(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    auto* e = static_cast<MarkerEdit*>(userData);
    paintDialogBackground(vgc, x + 2, y + 2, x + item->w - 5, y + item->h - 5);
    const int32_t cw = item->w / 6, ch = item->h / 3;
    const int32_t size = std::min(cw, ch) / 2;
    // This is -1 when symbol and fill match no table entry; then no cell gets the box.
    const int16_t current = findMarkerSymbol(e->marker.symbol, e->fill);
    for (int16_t i = 0; i < 18; ++i) {
        const int32_t cx = x + cw / 2 + (i % 6) * cw, cy = y + ch / 2 + (i / 6) * ch;
        setThinBlackLine(vgc);
        FillAttr fill = kDefaultFillAttr;
        fill.kind = kMarkerSymbolTable[i].filled ? kFillSolid : kFillNone;
        fill.colour = {0, 0, 0, 255};
        setFillAttr(vgc, fill);
        drawMarkerSymbol(vgc, cx, cy, kMarkerSymbolTable[i].symbol, size, 1);
        if (i == current) {
            const int32_t half = (size + 8) / 2;
            outlineBox(vgc, cx - half, cy - half, cx + half, cy + half);
        }
    }
    return 1;
}

// The preview copies an ElementFillAttr bytewise into a FillAttr. The check covers only the size,
// so the order of the fields must be kept equal by hand.
static_assert(sizeof(FillAttr) == sizeof(ElementFillAttr));

int paintMarkerDialogPreview(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    auto* e = static_cast<MarkerEdit*>(userData);
    paintDialogBackground(vgc, x, y, x + item->w - 1, y + item->h - 1);
    LineAttr line{};
    unpackLineAttributes(&line, &e->line);
    // The element's width is in page units while the preview paints in pixels.
    line.width = static_cast<int16_t>(screenPixelsOf(e->line.width));
    line.dashMask = getDashMask(line.style, 0xFFFF);
    setLineAttr(vgc, line);
    FillAttr fill{};
    std::memcpy(&fill, &e->fill, sizeof fill);
    setFillAttr(vgc, fill);
    // Large markers are cut to the item height less 8. At 96 dpi a size of 20000 gives 76 + 1 = 77
    // pixels, which an item 60 pixels high reduces to 52.
    const int32_t size = std::min<int32_t>(screenPixelsOf(e->marker.size) + 1, item->h - 8);
    const int16_t outline = linebits::lineMode(e->line.packed) == linemode::drawn ? 1 : 0;
    drawMarkerSymbol(vgc, x + item->w / 2, y + item->h / 2, static_cast<int16_t>(e->marker.symbol), size, outline);
    return 1;
}

// Goes through markerSizeOf, so marker.size stays within 0 to kMaxMarkerSize whatever is typed.
void readSize(MarkerEdit* e) { e->marker.size = markerSizeOf(e->unit, getFormItemNumber(&e->form, markitem::size)); }

// Table indices 3 to 11 are the filled symbols 4 to 12; the open shapes around them have no fill
// to edit.
void enableFillButton(MarkerEdit* e, int16_t index) {
    enableFormItem(&e->form, markitem::fill, !e->sizeOnly && e->fillAllowed && index >= 3 && index <= 11 ? 1 : 0);
}

int symbolsMouse(QplFormItem* item, int16_t down, int16_t buttonEvent, int16_t x, int16_t y, void* userData) {
    auto* e = static_cast<MarkerEdit*>(userData);
    if (!down || !buttonEvent) return 1;
    if (e->sizeOnly) {
        soundWarningTone();
        return 1;
    }
    const int32_t cw = item->w / 6, ch = item->h / 3;
    // An item narrower than 6 or lower than 3 pixels has empty cells and would divide by zero.
    // Negative coordinates need their own test because the division rounds towards zero and would
    // place them in the first column or row.
    if (cw <= 0 || ch <= 0 || x < 0 || y < 0) return 1;
    const int32_t column = x / cw, row = y / ch;
    // The division leaves a strip at the right and bottom: with a width of 125 the cells are 20
    // wide, and x = 122 gives column 6, which is no symbol.
    if (column > 5 || row > 2) return 1;
    const int16_t index = static_cast<int16_t>(column + 6 * row);
    const MarkerSymbolEntry& entry = kMarkerSymbolTable[index];
    e->marker.symbol = entry.symbol;
    // A filled symbol is drawn without outline, an open one without fill.
    e->fill.kind = entry.filled ? kFillSolid : kFillNone;
    // Replaces just the line mode, which starts at bit 11; the other packed line attributes stay
    // as they were.
    e->line.packed = static_cast<uint16_t>((e->line.packed & ~linebits::lineModeMask) |
                                           (entry.filled ? linemode::none : linemode::drawn) << 11);
    readSize(e);
    enableFillButton(e, index);
    redrawFormItem(&e->form, markitem::preview);
    redrawFormItem(&e->form, markitem::symbols);
    return 1;
}

// Edits the outline through a LineStyleRecord and packs it back only on confirmation. The second
// confirm button is not offered here.
void editOutline(MarkerEdit* e) {
    LineStyleRecord record = lineRecordOf(e->line);
    record.secondButton = 0;
    // A copy, because the line dialog may set it to 1, which must not enable the fill button of
    // this dialog later.
    int16_t colourAllowed = e->fillAllowed;
    if (!editLineStyle(&e->model, e->unit, &record, &colourAllowed, 1)) return;
    e->line = packLineRecord(record, e->line);
}

// Items handled here end with a redrawn preview and -1. Other numbers are returned unchanged,
// among them ok and selectSame, which editMarker looks for.
int16_t markerCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<MarkerEdit*>(form->userData);
    switch (item) {
        case markitem::size:
            if (e->settingSize || !form->visible) return -1;
            readSize(e);
            break;
        case markitem::line: editOutline(e); break;
        case markitem::fill: editFillPattern(&e->model, e->unit, &e->fill, fillkinds::all); break;
        case markitem::colour: {
            // One button colours outline and fill alike. It starts from the outline's colour, so a
            // differing fill colour is replaced on confirmation.
            ColourRecord colour = e->line.colour;
            if (!editColour({e->model, static_cast<int16_t>(e->model == colourmodel::cmyk ? 1 : 0)}, &colour))
                return -1;
            e->line.colour = colour;
            e->fill.colour = colour;
            break;
        }
        default: return item;
    }
    redrawFormItem(form, markitem::preview);
    return -1;
}

} // namespace

// Symbols 4 to 8 and 11 appear twice in the table, so the fill decides: symbol 4 gives index 3
// when filled and 12 when open. Symbol 12 without fill gives -1, as it is listed only as filled.
int16_t findMarkerSymbol(int32_t symbol, const ElementFillAttr& fill) {
    const int16_t filled = fill.kind != kFillNone ? 1 : 0;
    for (int16_t i = 17; i >= 0; --i)
        if (kMarkerSymbolTable[i].symbol == symbol && kMarkerSymbolTable[i].filled == filled) return i;
    return -1;
}

int32_t markerSizeOf(int16_t unit, double value) {
    // Clamped before the conversion so that a huge input never reaches the integer units; 5 cm
    // becomes 2.0 cm and then 20000. The second clamp holds the limit after rounding too.
    const double cm = std::clamp(unitToCm(unit, value), 0.0, 2.0);
    return std::clamp(cmToUnits(cm), 0, kMaxMarkerSize);
}

int16_t editMarker(int16_t* colourModel, int16_t unit, int16_t sizeOnly, MarkerRecord* marker, ElementLineAttr* line,
                   ElementFillAttr* fill, int16_t fillAllowed) {
    MarkerEdit e;
    e.marker = *marker;
    e.line = *line;
    e.fill = *fill;
    e.model = *colourModel;
    e.unit = unit;
    e.sizeOnly = sizeOnly;
    e.fillAllowed = fillAllowed;
    // Must be set before openForm, which is handed markerCallback, since that callback reads its
    // state from here.
    e.form.userData = &e;
    if (!openForm(&e.form, "RSCMARK", 0, markerCallback, kMarkerDialogFormFlags)) return markerresult::cancelled;
    e.form.helpId = kMarkerHelp;
    setFormItemCallbacks(&e.form, markitem::symbols, paintSymbols, symbolsMouse, &e);
    setFormItemCallbacks(&e.form, markitem::preview, paintMarkerDialogPreview, nullptr, &e);
    e.settingSize = true;
    setFormItemNumber(&e.form, markitem::size, "%-.5g", cmToUnit(unit, unitsToCm(e.marker.size)));
    e.settingSize = false;
    char name[16] = "";
    getUnitName(unit, name);
    setFormItemText(&e.form, markitem::unitName, name);
    enableFormItem(&e.form, markitem::selectSame, sizeOnly ? 0 : 1);
    enableFormItem(&e.form, markitem::line, sizeOnly ? 0 : 1);
    enableFormItem(&e.form, markitem::colour, fillAllowed ? 1 : 0);
    const bool filledMarker = e.fill.kind == kFillSolid && e.marker.symbol >= 4 && e.marker.symbol <= 12;
    enableFormItem(&e.form, markitem::fill, !sizeOnly && fillAllowed && filledMarker ? 1 : 0);
    const int16_t result = runForm(&e.form, markitem::size);
    // The size field has to be read while the form is still open.
    if (result == markitem::ok || result == markitem::selectSame) readSize(&e);
    closeForm(&e.form);
    if (result != markitem::ok && result != markitem::selectSame) return markerresult::cancelled;
    // Both confirming buttons write back, so a caller that receives selectSame can search with the
    // values left in the dialog.
    marker->size = e.marker.size;
    if (!sizeOnly) {
        marker->symbol = e.marker.symbol;
        *line = e.line;
        *fill = e.fill;
        *colourModel = e.model;
    }
    return result == markitem::ok ? markerresult::confirmed : markerresult::selectSame;
}
