// The graph export as the windows give it: graph window command 32 and the
// graphics library window's export of its selected files, both through the
// export dialog with the export directory of the settings.
#pragma once
#include <string>
#include <vector>

struct QplWindow;

// Command 32 of a graph window (frame or view).
void exportGraphCommand(QplWindow* view);
// Exports the graph files of `paths` (full paths) one after another.
void exportGraphFiles(const std::vector<std::string>& paths);
