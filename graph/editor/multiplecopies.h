// Several copies of the selection at once, each step further offset,
// rotated, scaled and recoloured, as one undo step.
#pragma once
#include <cstdint>

#include "graph/editor/multicopyparams.h"

struct GraphDocument;

// The parameters of the program's run (initially the record's defaults).
extern MultiCopyParams multiCopySettings;

// Bounds on one command: more rounds, or more new elements in all, are
// refused with a message before anything changes.
inline constexpr int32_t kMaxCopyRounds = 1000;
inline constexpr int32_t kMaxCopiedElements = 100000;

// Makes params.count copies of the selected, unlocked elements, copy j
// offset by j x (dx, dy), rotated by j x angleStep, scaled by a factor that
// goes from near 1 to finalScale, and recoloured by the colour mode. The
// copies are left unselected; one undo step removes them (a rotation first
// converts the selection to polylines, a step of its own). When memory runs
// out the document stays as it was. 1 when copies were made.
int16_t makeMultipleCopies(GraphDocument* document, const MultiCopyParams& params);
