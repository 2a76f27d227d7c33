// The hints panel a new user sees at the first click into a graph window.
#pragma once
#include <cstdint>

// Shows the hints panel modally until the user closes it.
void showHintsOnce();
// A click into a plain graph window while the hints were never shown shows
// them instead and records that they were; 1 when it did (the click is
// consumed), else 0.
int16_t showHintsAtFirstClick(int32_t windowFlags);
