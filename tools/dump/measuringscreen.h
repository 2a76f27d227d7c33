// The context on which chartdump's routines measure their texts when there
// is no graph window: a screen context at the screen's resolution (25400
// units per inch, as the program opens its desktop context) over a small
// memory surface, with the fonts of the set-up. The fixture's text styles
// number their fonts from 1 in their order; measuring maps those numbers to
// the font table's ids of their faces.
#pragma once

struct RoutineSetup;

// Opens the context and makes it the program's screen context; 1, or 0 when
// it cannot be opened. Without a fixture, font ids are those of the font
// table. Every open is matched by closeMeasuringScreen.
int openMeasuringScreen(const RoutineSetup* setup);
void closeMeasuringScreen();
