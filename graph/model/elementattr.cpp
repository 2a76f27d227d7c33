// The line and fill attribute records of elements: field access and presets.
#include "graph/model/element.h"

namespace {

struct FillPreset {
    uint8_t hatchBits;
    int16_t angle;
    int16_t spacing;
};

// Rows 6 to 11 repeat the hatch bits and angles of rows 0 to 5 at half the spacing.
constexpr FillPreset kFillPresets[12] = {
    {1, 0, 120}, {1, 90, 120}, {1, 45, 120}, {1, 135, 120}, {4, 0, 120}, {4, 45, 120},
    {1, 0, 60},  {1, 90, 60},  {1, 45, 60},  {1, 135, 60},  {4, 0, 60},  {4, 45, 60},
};

// Style bits a preset replaces: the hatch form (0-2), the dialog flag (3) and
// the software hatch (5).
constexpr uint8_t kPresetClearedBits = 0x2F;
constexpr uint8_t kPatternFill = 4;

} // namespace

// A packed value of 2134 (2 + 4 + 80 + 2048) gives startEnd 2, finishEnd 1, style 5 and mode 1.
ElementLineFields getLineFields(const ElementLineAttr& line) {
    return {int16_t(line.packed & 0x3), int16_t((line.packed >> 2) & 0x3), int16_t((line.packed >> 4) & 0x7F),
            int16_t((line.packed >> 11) & 0x3)};
}

ElementFillAttr* copyFillAttributes(ElementFillAttr* destination, const ElementFillAttr* source) {
    destination->kind = source->kind;
    destination->style = source->style;
    destination->spacing = source->spacing;
    destination->colour = source->colour;
    destination->background = source->background;
    destination->angle = source->angle;
    destination->hatchA = source->hatchA;
    destination->hatchB = source->hatchB;
    destination->hatchC = source->hatchC;
    destination->hatchD = source->hatchD;
    return destination;
}

ElementFillAttr* storeFillAttributes(ElementFillAttr* destination, const ElementFillAttr* source) {
    return copyFillAttributes(destination, source);
}

ElementFillAttr* setFillPreset(ElementFillAttr* fill, int16_t index) {
    // The range check keeps the table access in bounds: -1 and 12 both take row 0.
    const FillPreset& preset = kFillPresets[index >= 0 && index < 12 ? index : 0];
    // Bits 4, 6 and 7 of the style survive: 0x5A with preset 4 is masked to 0x50 and becomes 0x54.
    fill->style = uint8_t((fill->style & ~kPresetClearedBits) | preset.hatchBits);
    // Preset 3 turns the hatch to 135, but a fill of kind 4 keeps its own angle and still takes
    // the preset's style bits and spacing.
    if (fill->kind != kPatternFill) fill->angle = preset.angle;
    fill->spacing = preset.spacing;
    // These four values are the same for every preset, so the table does not carry them.
    fill->hatchA = 6;
    fill->hatchB = 6;
    fill->hatchC = 1;
    fill->hatchD = 1;
    return fill;
}
