// System colours and cached system values of the desktop: dialog-unit
// height, cursor and scroll rates, the mouse mapping for drags and context
// menus.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"

// What the window system knows of its desktop. The window library installs
// one table at start-up (setSystemValueOps); each empty slot, or no table at
// all, gives the built-in default of the program's flat style named with it.
struct SystemValueOps {
    // Colour of a kind of getSystemColour (1 to 6) into out; 1 when known,
    // 0 for the built-in colour. Empty: the built-in colours.
    int16_t (*queryColour)(int16_t kind, ColourRecord* out);
    // Pixels of 8 vertical dialog units. Empty: 16.
    int32_t (*queryDialogUnitHeight)();
    // Cursor blink period and scroll repeat period in milliseconds.
    // Empty: 500 and 50.
    int32_t (*queryBlinkPeriod)();
    int32_t (*queryScrollPeriod)();
    // Mouse button (1 to 3) that starts a drag. Empty: 2.
    int32_t (*queryDragButton)();
    // Mouse action that opens a context menu: 1 to 3 a click of that button,
    // 4 to 6 a double click of button value - 3; and the keys that go with it
    // (3 Shift, 4 Ctrl, 8 Alt, added). Empty: 2 (a click of button 2), no keys.
    int32_t (*queryContextMenuAction)();
    int32_t (*queryContextMenuKeys)();
};
// Installs `ops` (kept, not copied) and resets the cache; null gives the
// built-in values.
void setSystemValueOps(const SystemValueOps* ops);

// Kinds of getSystemColour.
namespace syscolour {
constexpr int16_t dialogBackground = 1;
constexpr int16_t white = 2;
constexpr int16_t paleGrey = 3;
constexpr int16_t darkGrey = 4;
constexpr int16_t activeTitle = 5;
constexpr int16_t activeTitleText = 6;
} // namespace syscolour

// The colour of a kind (1 to 6) with a black share of 0. Kinds 1, 5 and 6 are
// read each time, kinds 2 to 4 once and cached; other kinds give black.
void getSystemColour(int16_t kind, ColourRecord* out);
// Cached system values: 0 resets the cache (answer 0); 2 pixels of 8 dialog
// units; 3 1000 / cursor blink period; 4 1000 / scroll period; 6 drag button;
// 7 context-menu action; 8 context-menu keys; 9 1 (selection button); 10 4
// (Ctrl extends a selection); 14 decimal digits of the national settings
// (not cached); 0 for other numbers.
int32_t getSystemMetric(int16_t number);
// Answers 1 for option 12 and 0 for any other; stores nothing.
int16_t setSystemOption(int16_t option, int32_t value);
// Told when a document or list window is created (1) or destroyed (0); has no effect.
void noteWindowAlive(void* window, int16_t alive);
