// The hints a new user sees after the first click into a table window.
#pragma once
#include <cstdint>

struct QplWindow;

// Bit of the program's option word (GraphPreferences::preferenceFlags): the
// table window's hints were shown once and are not shown again.
inline constexpr int32_t kTableHintsShown = 0x100;

// A press into a table window opened in front while the hints were never
// shown: records that they were and makes them due in the window's
// document. The press goes on to the window as any other; 1 when it made
// them due, else 0.
int16_t noteFirstTableClick(QplWindow* window);
// A pointer move over the window: once the click that made the hints due is
// done (no selection or border drag holds the mouse), the hints show; 1 when
// they did.
int16_t showDueTableHints(QplWindow* window);
