// The fill pattern dialog: whether and how an area is filled (none, solid,
// hatch drawn by the device or by the program, pattern, gradient), its
// colours and hatch pattern, and the two detail dialogs of hatches. A
// service of the fill command, the marker dialog, the charts and the
// preferences.
#pragma once
#include <cstdint>

#include "graph/model/element.h"

// Bits of the allowed kinds.
namespace fillkinds {
constexpr int16_t none = 0x01;
constexpr int16_t solid = 0x02;
constexpr int16_t hatch = 0x04;
constexpr int16_t patternAndGradient = 0x08;
constexpr int16_t softwareHatch = 0x10;
constexpr int16_t all = 31;
} // namespace fillkinds

// Style bit of a hatch that the program draws itself.
inline constexpr uint8_t kSoftwareHatchBit = 0x20;
// The least hatch spacing the dialogs accept (1/1524 inch, 0.2 mm).
inline constexpr int16_t kLeastHatchSpacing = 12;

// Each edits a copy of `fill` with lengths in `unit` (a measurement unit
// index) and writes it and the colour model back only when confirmed (1);
// else 0 with both unchanged.
int16_t editFillPattern(int16_t* colourModel, int16_t unit, ElementFillAttr* fill, int16_t allowedKinds);
int16_t editHatchLines(int16_t* colourModel, int16_t unit, ElementFillAttr* fill);
int16_t editSoftwareHatch(int16_t* colourModel, int16_t unit, ElementFillAttr* fill);

// The spacing a typed value (in `unit`) gives: precisely 0 keeps `old`,
// anything else at least kLeastHatchSpacing.
int16_t hatchSpacingOf(int16_t unit, double value, int16_t old);
