// The alignment dialog: how the selected elements are aligned or distributed
// along each axis.
#pragma once
#include <cstdint>

#include "graph/editor/alignparams.h"

struct GraphDocument;

// Offers the choices kept from the last confirmed run (first: no change on
// both axes). With one element selected only centring on the page can be
// chosen. On OK the choices are kept for the program's run, copied to
// `choice` and the answer is 1; otherwise 0 with `choice` untouched.
int16_t alignDialog(GraphDocument* document, AlignParams* choice);

// The kept choices, and their reset to the first ones (for tests).
AlignParams getKeptAlignChoice();
void resetKeptAlignChoice();
