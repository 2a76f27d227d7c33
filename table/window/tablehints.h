// The hints a new user sees at the first click into a table window.
#pragma once
#include <cstdint>

struct QplWindow;

// Bit of the program's option word (GraphPreferences::preferenceFlags): the
// table window's hints were shown once and are not shown again.
inline constexpr int32_t kTableHintsShown = 0x100;

// A click into a table window opened in front while the hints were never
// shown shows them instead and records that they were; 1 when it did (the
// click is consumed), else 0.
int16_t showTableHintsAtFirstClick(const QplWindow* window);
