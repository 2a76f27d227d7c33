// Start and end of the program: the subsystems in the order they build on
// one another, up to the message loop and back.
#pragma once
#include <cstdint>

// Starts everything the program runs on, up to the message loop: the window
// library, the graphics drivers, the job list, the resource library beside
// the program, undo, the main window with the desktop graphics context, the
// font lists and the graph module. 1; or 0 after the failing step has said
// why, with everything started before ended again.
int16_t startProgram();
// Ends what startProgram started, in reverse order; the window library last.
// Nothing when nothing is started.
void endProgram();
// Opens the document a start shows when the command line opened none: a new
// empty graph window, unless the program runs in batch mode or a table or
// graph window is already shown.
void openDefaultDocument();
