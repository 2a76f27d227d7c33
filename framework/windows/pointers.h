// Mouse pointer shapes of the program: system pointers and the program's own
// pointers (bitmaps of the resource library), chosen by shape number, with
// one level of history. GUI thread.
#pragma once
#include <cstdint>

#include "platform/win/pointer.h"

// Shape numbers: 0 (and any number not listed) the program's arrow, 1 wait,
// 2 text, 3 size, 4 move, 5 and 6 the diagonal sizes, 7 horizontal and 8
// vertical size; 9 to 17 the program's own pointers.
namespace pointershape {
constexpr int16_t arrow = 0;
constexpr int16_t wait = 1;
constexpr int16_t text = 2;
} // namespace pointershape

// Shows the pointer of a shape on the desktop and returns its handle. Own
// pointers of shapes 0 and 9 are loaded once and kept; those of shapes 10 to
// 17 are loaded each time they are set and destroyed when the next shape is
// set. An own pointer that cannot be loaded shows the system arrow.
win::Pointer setPointer(int16_t shape);
// setPointer of the previous shape.
win::Pointer restorePointer();
int16_t currentPointerShape();
// The number of own pointers loaded from the resource library so far.
int32_t countPointerLoads();
// Loads an own pointer (1 the drag image, 1001 to 1010) from the resource
// library; 0 when it cannot. The caller destroys it.
win::Pointer loadOwnPointer(int16_t id);
// Forgets the pointer state and destroys the kept pointers (the library's end).
void resetPointers();
