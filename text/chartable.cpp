// The character table ("RSCQPL" 2).
#include "text/chartable.h"

#include <cstring>
#include <memory>

#include "framework/base/dynarray.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/listcontrol.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/fontlists.h"
#include "graphics/geometry.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"

namespace {

constexpr const char* kTableResource = "RSCQPL";
constexpr int16_t kTableTemplate = 2;
constexpr int16_t kFormFlags = 5;
constexpr int32_t kCharacterSize = 14000;
constexpr uint16_t kClickExitFlag = 0x0004;
// 32 columns by 7 rows give 224 cells, for the codes 32 to 255.
constexpr int kColumns = 32, kRows = 7;

struct Geometry {
    int32_t columnPitch, rowPitch, x0, y0;
};

// The width is divided by 31 because 32 columns have 31 gaps between them; the height by 8 leaves
// half a row free on either side of the 7. An item of 320 x 160 gets pitches of 10 and 20, x0 =
// (320 % 31) / 4 = 2 and y0 = 0.
Geometry geometryOf(int32_t w, int32_t h) { return {w / 31, h / 8, (w % 31) / 4, (h % 8) / 2}; }

// The state of one run of the form, shared by its callbacks through the user data pointer, so it
// has to outlive the form.
struct CharTable {
    QplForm form{};
    ControlBlock familyControl{}, styleControl{};
    DynArray familyIndexes{}, styleList{};
    int16_t familyIndex = -1;
    int16_t fontId = 0;
    char text[kMaxPickedCharacters + 1]{};
    // Set while the lists are being filled, so that tableCallback ignores the notices this causes
    // and doesn't start another refill.
    bool rebuilding = false;
    ~CharTable() {
        freeArray(&familyIndexes);
        freeArray(&styleList);
    }
};

void whiteBox(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y) {
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = {255, 255, 255, 0};
    setFillAttr(vgc, fill);
    drawBox(vgc, CornerBox{x + 2, y, x + item->w - 2, y + item->h - 6});
}

void useFont(Vgc* vgc, int16_t fontId) {
    TextAttr attr = kDefaultTextAttr;
    attr.fontId = fontId;
    attr.size = kCharacterSize;
    attr.colour = {0, 0, 0, 255};
    setTextAttr(vgc, attr);
}

int paintTable(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    auto* t = static_cast<CharTable*>(userData);
    whiteBox(vgc, item, x, y);
    useFont(vgc, t->fontId);
    const Geometry g = geometryOf(item->w, item->h);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            // Row 0 starts at code 32 and lies at the smallest y; characterAtPoint has to mirror
            // this layout.
            const int c = kColumns * (row + 1) + column;
            if (c == ' ') continue;
            const char text[2] = {static_cast<char>(c), '\0'};
            drawText(vgc, x + g.x0 + column * g.columnPitch, y + g.y0 + (row + 1) * g.rowPitch, text);
        }
    return 1;
}

int paintChosen(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    auto* t = static_cast<CharTable*>(userData);
    whiteBox(vgc, item, x, y);
    useFont(vgc, t->fontId);
    drawText(vgc, x + 2, y + item->h / 2 + 2, t->text);
    return 1;
}

// Appends the character under a button press to the picked text; other mouse events change
// nothing.
int tableMouse(QplFormItem* item, int16_t down, int16_t buttonEvent, int16_t x, int16_t y, void* userData) {
    auto* t = static_cast<CharTable*>(userData);
    if (!down || !buttonEvent) return 1;
    const size_t length = std::strlen(t->text);
    // A full text ignores further clicks, which keeps room for the terminating zero.
    if (length >= static_cast<size_t>(kMaxPickedCharacters)) return 1;
    const uint8_t c = characterAtPoint(item->w, item->h, x, y);
    // 0 means no cell was hit. The space cell gives 32 and can be picked, though it is painted
    // blank.
    if (!c) return 1;
    t->text[length] = static_cast<char>(c);
    t->text[length + 1] = '\0';
    redrawFormItem(&t->form, charitem::chosen);
    return 1;
}

// Both items are painted in the current font, so a new family or style affects the two of them.
void redrawFont(CharTable* t) {
    redrawFormItem(&t->form, charitem::table);
    redrawFormItem(&t->form, charitem::chosen);
}

// Returns -1 for the list events it deals with itself and passes other items on by their number.
int16_t tableCallback(QplForm* form, int16_t item) {
    auto* t = static_cast<CharTable*>(form->userData);
    if (t->rebuilding && (item == charitem::fontLabel || item == charitem::families || item == charitem::styles))
        return -1;
    if (item == charitem::families) {
        const int16_t index = getFamilyIndexFromListItem(
            &t->familyIndexes, static_cast<int16_t>(getListControlSelection(&t->familyControl)));
        // Choosing the same family again skips the refill and leaves the style as it is.
        if (index >= 0 && index != t->familyIndex) {
            t->familyIndex = index;
            t->rebuilding = true;
            int16_t found = -1;
            fillStyleList(&t->styleList, &t->familyIndexes, index, -1, &t->styleControl, t->fontId, &found);
            t->rebuilding = false;
            // When the refill finds no style, the former font stays in use.
            if (found >= 0) t->fontId = found;
        }
        redrawFont(t);
        return -1;
    }
    if (item == charitem::styles) {
        const int16_t id =
            getFntStyleIdFromList(&t->styleList, static_cast<int16_t>(getListControlSelection(&t->styleControl)));
        if (id >= 0) t->fontId = id;
        redrawFont(t);
        return -1;
    }
    return item;
}

} // namespace

// Gives the code of the cell nearest the point, or 0 outside the table. With 320 x 160, the point
// 33, 45 gives column (5 + 33 - 2) / 10 = 3 and row (45 - 10) / 20 = 1, so 3 + 32 + 32 = 67, "C",
// which paintTable draws at 32, 40.
uint8_t characterAtPoint(int32_t w, int32_t h, int32_t px, int32_t py) {
    const Geometry g = geometryOf(w, h);
    // An item narrower than 31 or lower than 8 has a pitch of 0, which would divide by zero below.
    if (g.columnPitch <= 0 || g.rowPitch <= 0 || px < g.x0 || py < g.y0) return 0;
    const int32_t column = (g.columnPitch / 2 + px - g.x0) / g.columnPitch;
    const int32_t row = (py - g.y0 - g.rowPitch / 2) / g.rowPitch;
    if (column >= kColumns || row >= kRows) return 0;
    return static_cast<uint8_t>(column + kColumns * row + kColumns);
}

// Returns 1 after OK and -1 otherwise; the three arguments are written just in the first case.
int16_t pickSpecialCharacters(char* text, int16_t* fontId, int16_t* option) {
    auto t = std::make_unique<CharTable>();
    t->form.userData = t.get();
    t->fontId = *fontId;
    if (!openForm(&t->form, kTableResource, kTableTemplate, tableCallback, kFormFlags)) return -1;
    t->form.helpId = static_cast<int16_t>(getLibraryHelpId(libhelp::kCharacterTable));
    setFormItemCallbacks(&t->form, charitem::table, paintTable, tableMouse, t.get());
    t->form.items[charitem::table].flags |= kClickExitFlag;
    setFormItemCallbacks(&t->form, charitem::chosen, paintChosen, nullptr, t.get());
    attachListControl(&t->familyControl, &t->form, charitem::families);
    attachListControl(&t->styleControl, &t->form, charitem::styles);
    // The first filling sets off the same notices as a later one, so it is guarded too.
    t->rebuilding = true;
    int16_t found = -1;
    // The styles depend on the family index that fillFamilyList stores, so they come second and
    // are skipped if it fails.
    const bool listed =
        fillFamilyList(&t->familyIndexes, &t->familyControl, 0, t->fontId, &t->familyIndex) &&
        fillStyleList(&t->styleList, &t->familyIndexes, t->familyIndex, -1, &t->styleControl, t->fontId, &found);
    t->rebuilding = false;
    int16_t result = -1;
    if (listed) {
        if (found >= 0) t->fontId = found;
        enableFormItem(&t->form, charitem::fontLabel, 0);
        setFormItemChecked(&t->form, charitem::option, *option ? 1 : 0);
        setFormItemText(&t->form, charitem::note1, "");
        setFormItemText(&t->form, charitem::note2, "");
        if (runForm(&t->form, charitem::ok) == charitem::ok) {
            // Copies the whole array, so the caller's buffer must hold kMaxPickedCharacters + 1
            // bytes whatever the length picked.
            std::memcpy(text, t->text, sizeof t->text);
            *fontId = t->fontId;
            *option = isFormItemChecked(&t->form, charitem::option);
            result = 1;
        }
    }
    // Reached after OK, after cancelling and after a failed filling alike, while the form the
    // lists are attached to is still open.
    clearListControl(&t->familyControl);
    clearListControl(&t->styleControl);
    closeForm(&t->form);
    return result;
}
