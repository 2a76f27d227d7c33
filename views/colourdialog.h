// The colour dialogs of the library: the colour editor with its palette grid
// and component fields in four colour models, and the two-colour fill editor.
// Both edit palette entries in place where the user changes them. GUI thread.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"

struct FillAttr;

// Colour models of the editor.
namespace colourmodel {
constexpr int16_t rgb = 0, cmy = 1, hsv = 2, cmyk = 3;
} // namespace colourmodel

// The model the components are shown in, and whether the fourth (black)
// component may be edited (in the CMYK model only).
struct ColourModelPair {
    int16_t model;
    int16_t blackAllowed;
};

// Items of the form "RSCCOL" template 0.
namespace colouritem {
constexpr int16_t grid = 3, preview = 5, first = 6, second = 7, third = 8, firstLabel = 9, secondLabel = 10,
                  thirdLabel = 11, ok = 12, defaults = 15, load = 16, save = 17, fourth = 18, fourthLabel = 19,
                  modelName = 21;
} // namespace colouritem
// Items of the form "RSCCOL" template 1.
namespace fillitem {
constexpr int16_t preview = 2, angle = 4, forward = 7, reversed = 8, firstColour = 10, secondColour = 12, ok = 13;
} // namespace fillitem

// The components of a colour in a model (the fourth is the black share or
// the CMYK black), and back.
void colourToComponents(const ColourRecord& colour, int16_t model, int16_t components[4]);
void componentsToColour(const int16_t components[4], int16_t model, ColourRecord* colour);

// 1 when confirmed with OK (the colour then holds the edited components),
// else 0 with the colour unchanged.
int16_t editColour(const ColourModelPair& model, ColourRecord* colour);
// Edits the two colours, the angle and flag bit 0x10 of a pattern or gradient
// fill; 1 when confirmed (fill and model pair copied back).
int16_t editTwoColourFill(ColourModelPair* model, FillAttr* fill);

// The palette file dialogs of the editor's Load and Save buttons.
int16_t loadPaletteDialog();
int16_t savePaletteDialog();
