// The hidden, not-printed and locked flags of the selection, and the name of
// its directly selected elements, one undo step.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplWindow;

// For each of hidden (mask bit 0x10), not printed (0x40) and locked (0x08)
// whose bit is in `mask`: request 1 sets the flag, 0 clears it, any other
// value leaves it. Every selected element is concerned, locked ones too (so
// that they can be unlocked). 1 when a step was made.
int16_t setSelectionFlags(GraphDocument* document, int16_t hidden, int16_t notPrinted, int16_t locked, int16_t mask);
// As setSelectionFlags; then, when `name` is given, every directly selected
// element that is unlocked after the change and named otherwise gets `name`
// (cut at 255 characters). Flags and names go back in one undo step.
// `renamed`, when given, receives how many elements were renamed.
int16_t setSelectionAttributes(GraphDocument* document, int16_t hidden, int16_t notPrinted, int16_t locked,
                               int16_t mask, const char* name, int32_t* renamed);

// The undo handlers: the change, and the restore of the saved flags.
int16_t applySelectionFlags(QplWindow* view, void* data, int16_t type);
int16_t restoreSelectionFlags(QplWindow* view, void* data, int16_t type);
