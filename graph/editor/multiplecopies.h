// Several copies of the selection at once, each step further offset,
// rotated, scaled and recoloured, as one undo step.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"

struct GraphDocument;

// The parameters of multiple copies, which the dialog edits and the program
// keeps for its run.
struct MultiCopyParams {
    int16_t count = 1;       // number of copies
    int32_t dx = 0, dy = 0;  // offset of each copy from the previous one, document units
    int16_t aboutCentre = 1; // 1: rotate about the centre of the selection's box, 0: about centreX, centreY
    int16_t angleStep = 0;   // rotation of each copy against the previous one, tenths of a degree
    int32_t centreX = 0, centreY = 0;
    double finalScale = 1.0;    // scale factor of the last copy
    int16_t scaleLineWidth = 1; // the copies' line widths scale too
    int16_t keptFlag = 1;       // kept and shown by the dialog; the copies do not depend on it
    int16_t colourMode = 0;     // multicopycolour
    ColourRecord colour{0, 0, 0, 0};
    int16_t textColour = 1; // 1: the colour of texts changes
    int16_t fillColour = 1; // 1: fill colours change
    int16_t lineColour = 1; // 1: line colours change
};

namespace multicopycolour {
constexpr int16_t none = 0;
constexpr int16_t add = 1;      // each copy adds one more share of the colour
constexpr int16_t subtract = 2; // each copy takes one more share away
constexpr int16_t blend = 3;    // the copies move step by step toward the colour
} // namespace multicopycolour

// The parameters of the program's run (initially the defaults above).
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
