// The parameters of multiple copies: kept for the program's run, edited by
// the multiple copies dialog and read by the copying.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"

// Colour modes of MultiCopyParams::colourMode.
namespace copycolour {
constexpr int16_t none = 0, add = 1, subtract = 2, blend = 3;
} // namespace copycolour

// A plain value record; the initial values are those of a fresh run.
struct MultiCopyParams {
    int16_t count = 1;               // number of copies
    int32_t dx = 0, dy = 0;          // offset of each copy from the previous one, document units
    int16_t aboutCentre = 1;         // 1: rotate about the centre of the selection's box; 0: about the point
    int16_t angleStep = 0;           // rotation of each copy against the previous one, tenths of a degree
    int32_t centreX = 0;             // the rotation point, document units
    int32_t centreY = 0;             //
    double finalScale = 1.0;         // scale factor of the last copy
    int16_t scaleLineWidth = 1;      // the copies' transform scales line widths
    int16_t keptFlag = 1;            // shown and stored by the dialog; the copies do not read it
    int16_t colourMode = 0;          // copycolour
    ColourRecord colour{0, 0, 0, 0}; // added, subtracted or blended toward
    int16_t textColour = 1;          // change the colour of texts' text
    int16_t fillColour = 1;          // change fill colours
    int16_t lineColour = 1;          // change line colours
};
