// What a graph view does when the screen resolution changes and when a chart
// computation posts a request to it.
#pragma once
#include <cstdint>

struct QplWindow;

// The view context takes the new device resolution, the overlay context
// too, and the page is shown at 100 % again.
void screenResolutionChanged(QplWindow* view);
// Messages 275 to 291 of the chart code: 275 and 277 to 281, 286 to 291
// handled by the chart code (all but 275 refused in a window owned by a
// session); 283 recalculates the charts of the list in mp1 (a DynArray of
// Chart pointers, allocated with allocMem, freed here) with the flags in
// mp2; 284 selects part mp2 of chart mp1 with its handles. The answer of the
// request, 0 for any other message.
int32_t chartRequest(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);
