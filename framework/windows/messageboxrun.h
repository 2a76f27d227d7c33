// Running a formatted message in its box, in the GUI thread or, for another
// thread, through the GUI thread.
#pragma once
#include <cstdint>

// Lays out and shows the box of a formatted message and returns the pressed
// button's 0-based index, -3 for a box closed without a button and without an
// Esc button, -1 when the box cannot be built. Any thread.
int16_t runMessageText(int16_t kind, const char* text, const char* buttons, int16_t defaultButton);
// The program's warning tone (1380 Hz for 100 ms).
void playWarningTone();

// Shows the normal arrow pointer (shape 0) while it lives and then the shape
// from before. In other threads it does nothing.
struct ArrowPointer {
    ArrowPointer();
    ~ArrowPointer();
    ArrowPointer(const ArrowPointer&) = delete;
    ArrowPointer& operator=(const ArrowPointer&) = delete;
    int32_t before; // the shape before, -1 outside the GUI thread
};
