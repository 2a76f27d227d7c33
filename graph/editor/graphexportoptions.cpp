// The program-wide options of the graphics export.
#include "graph/editor/graphexportoptions.h"

GraphExportOptions& graphExportOptions() {
    // Global: see the header.
    static GraphExportOptions options;
    return options;
}
