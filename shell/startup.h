// Start and end of the program: the subsystems in the order they build on
// one another, up to the message loop and back.
#pragma once
#include <cstdint>

// What a start is for.
enum class StartKind {
    session,    // the windows for a user, or for other programs ("-b")
    batchPrint, // "/P": graph files printed without a user
};

// Starts everything the program runs on, up to the message loop: the window
// library, the graphics drivers, the job list, the resource library beside
// the program, undo, the main window with the desktop graphics context, the
// font lists and the graph module. A batch print asks the spooler for a
// printer once the message texts are read, before the fonts: without one it
// says so (on standard error, no box waits) and goes no further. 1; or 0
// after the failing step has said why, with everything started before ended
// again.
int16_t startProgram(StartKind kind = StartKind::session);
// Ends what startProgram started, in reverse order; the window library last.
// Nothing when nothing is started.
void endProgram();
// Opens the document a start shows when the command line opened none: a new
// empty graph window, unless the program runs in batch mode or a table or
// graph window is already shown.
void openDefaultDocument();
