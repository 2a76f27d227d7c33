// The colour palette window: a floating window whose client is a grid control
// of colour swatches. Opened by openPaletteWindow until the shell's menus
// exist.
#pragma once
#include <cstdint>

#include "framework/windows/window.h"

inline constexpr const char* kPaletteWindowClass = "QavoPalette";
// The swatch cells: rows 0 to 3 of column 0, each 80 x 20.
inline constexpr int32_t kSwatchCount = 4;
inline constexpr int32_t kSwatchWidth = 80;
inline constexpr int32_t kSwatchHeight = 20;
// Each swatch value is a block of this size holding a copy of a fill record.
inline constexpr int32_t kSwatchValueSize = 64;

// Opens the palette window with its top-left frame corner at (x, y) of the
// desktop (y from the top); null when it cannot be created (reported).
QplWindow* openPaletteWindow(int32_t x, int32_t y);
// The palette window's grid control, or null.
QplWindow* getPaletteGrid(QplWindow* palette);
int32_t paletteWindowHandler(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2);
