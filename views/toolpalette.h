// Tool palettes: a small pop-up row or column of bevelled image buttons that
// opens beside a tool button while the mouse button is held on it. It runs
// its own message loop and returns the index of the button chosen.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/windows/window.h"

struct Vgc;

// A one-bit picture of a button: rows bottom-up, bytesPerRow bytes each
// (the picture is bytesPerRow x 8 pels wide); a set bit is ink. The caller's.
struct ToolImage {
    const uint8_t* bits;
    int16_t bytesPerRow;
    int16_t rows;
};

struct ToolButton {
    int32_t value;
    int32_t width, height;
    int16_t pressed;
    const ToolImage* image;
};

namespace toollayout {
constexpr int16_t column = 0;
constexpr int16_t row = 1; // bit 0: side by side
} // namespace toollayout

// Allocated by createToolPalette and freed by freeToolPalette. The window
// closes itself when a choice is made; its destruction frees the button
// array and closes the context.
struct ToolPalette {
    QplWindow* window;
    Vgc* vgc;
    int16_t moved;    // 1 once the pointer has moved onto a button
    DynArray buttons; // ToolButton
    int16_t layout;
    int16_t chosen; // -1 none, -2 released before the palette showed
    int32_t width, height;
};

// A palette as a plain child window of the parent; null after message
// ids::framework::outOfMemory (nothing left behind).
ToolPalette* createToolPalette(QplWindow* parent, int16_t layout);
// 1, or 0 after message ids::framework::outOfMemory.
int16_t addToolButton(ToolPalette* palette, int32_t value, const ToolImage* image, int32_t width, int32_t height);
// Shows the palette 200 ms later with its top-left corner at (x, y) of the
// parent's client and runs its loop until it closes: the index chosen, -1
// for none, -2 when the button was released before the palette showed.
int16_t runToolPalette(ToolPalette* palette, int32_t x, int32_t y);
// Frees the record (and the window, when it never closed).
void freeToolPalette(ToolPalette* palette);
int32_t toolPaletteHandler(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2);
// A bevelled box: face filled, lit edges top and left, shaded right and
// bottom (doubled when asked); pressed swaps the light.
void drawBevel(Vgc* vgc, const Rect& box, int16_t pressed, int16_t doubled);
