// The attribute pipette: picks up the line, fill, marker, text and axis
// attributes of one element and applies them, whole or by kind, to others.
// The held set is one for the program and outlives every graph window.
#pragma once
#include <cstdint>

struct AttributeSet;
struct GraphDocument;

// One press of the pipette in the view (device pixels, y down); of the
// click flags only the context-menu click matters.
void pipetteClick(GraphDocument* document, int32_t deviceX, int32_t deviceY, int16_t clickFlags);
// The pipette's context menu at a device point: the attribute entries
// (enabled as the set holds them) when `full`, else only pick-up-anew. The
// chosen kind (0x200 for pick-up-anew), or -1.
int32_t runPipetteMenu(GraphDocument* document, int32_t deviceX, int32_t deviceY, int16_t full);
// The held set (zero until the first pick-up).
AttributeSet& heldAttributes();
