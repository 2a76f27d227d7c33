// The multiple copies dialog: count, offset, rotation, scale of the last
// copy and the colour change of the copies.
#pragma once
#include <cstdint>

#include "graph/editor/multicopyparams.h"

struct QplWindow;

// Edits a copy of `params` in the view's current unit (the rotation point
// relative to the page); on OK stores every value back and answers 1,
// otherwise 0 with `params` untouched. The swatch shows the parameters'
// colour; clicking it opens the colour editor in the document's model.
int16_t editMultipleCopies(QplWindow* view, MultiCopyParams* params);
