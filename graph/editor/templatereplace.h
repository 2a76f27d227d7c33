// The replace with template dialog: how a template from the clipboard is
// fitted into the selected elements' boxes or tiled over them. The dialog
// only hands back the choices.
#pragma once
#include <cstdint>

// Fit kinds: 1 and 2 keep proportions (by height, by width), 4 stretches to
// the box, 8 keeps the size, 16 tiles. Incoming bits that take choices away:
// 0x80 no scaling, 0x20 tiles along x, 0x40 tiles along y.
namespace templatefit {
constexpr int16_t byHeight = 1, byWidth = 2, stretch = 4, noScaling = 8, tiles = 16;
constexpr int16_t noScalingOff = 0x80, tilesXOff = 0x20, tilesYOff = 0x40;
} // namespace templatefit

// Variant 1 is the chart dialogs' (its own note and help). On OK the five
// values are stored (the step clamped to 1..100) and the answer is 1;
// otherwise 0 with nothing changed.
int16_t editTemplateReplace(int16_t* fitKind, int16_t* direction, int16_t* noRemainder, int16_t* fitWhole,
                            int16_t* stepPercent, int16_t variant);
