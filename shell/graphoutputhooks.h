// What the shell hands printing and the copy tool: the settings they keep
// (the export directory) and the slots of the command tables that reach
// them (graph window commands 33 and 34, "/P", main window command 41).
#pragma once
#include <cstdint>

struct QplWindow;

// Installs the host of printing and the copy tool and the print slot of
// the export wrappers; removeGraphOutputHooks takes them away again.
void installGraphOutputHooks();
void removeGraphOutputHooks();

// Graph window command 33: the print dialog for the view's document.
void printGraphCommand(QplWindow* view);
// Graph window command 34: the printer set-up.
void setupPrinterCommand(QplWindow* view);
// "/P": prints the document of a loaded, hidden graph window without the
// dialog; 1 on success.
int16_t printLoadedGraph(QplWindow* frame);
