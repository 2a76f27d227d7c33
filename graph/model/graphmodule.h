// Start and end of the graph module: the element class rows.
#pragma once
#include <cstdint>

// The order in which the class rows are filled at start: the group row before
// the chart part, whose row shares group operations.
inline constexpr uint8_t kElementClassOrder[14] = {64, 65, 8, 7, 9, 5, 4, 6, 10, 2, 3, 11, 12, 13};

// Fills the class rows in kElementClassOrder from the kinds built into the
// program. 1.
int16_t initGraphModule();
// Empties the class rows. 1.
int16_t exitGraphModule();
