// The grid dialog: the grid step in the window's unit with the six presets of
// the unit, snapping to the grid and a grid that starts where a drag starts.
#pragma once

struct QplWindow;

// The step stored for a step of `cm` centimetres: above 5 cm it is 5 cm,
// below 0.005 cm (or not a number) 0.05 cm; *corrected tells whether it
// changed.
double correctGridStep(double cm, bool* corrected);

// Command 100 of the graph view window. On OK both grid steps and the two
// switches are stored and the view is drawn again; a corrected step is
// reported after the dialog closed. Cancel changes nothing.
void editGrid(QplWindow* view);
