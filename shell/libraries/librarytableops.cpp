// The seam to the chart data modules for the tables linked to graph files.
#include "shell/libraries/librarytableops.h"

namespace {
// Global: the installed table of the chart data modules.
const LibraryTableOps* tableOps = nullptr;
} // namespace

void setLibraryTableOps(const LibraryTableOps* ops) { tableOps = ops; }

bool hasChartDataLinks() { return tableOps && tableOps->collectDataLinks; }

void collectChartDataLinks(GraphDocument* document, std::vector<std::string>& names) {
    if (tableOps && tableOps->collectDataLinks) tableOps->collectDataLinks(document, names);
}

void locateLinkedTable(const std::string& name, std::string& found, std::string& note) {
    found = name;
    note.clear();
    if (tableOps && tableOps->locateTable) tableOps->locateTable(name, found, note);
}

void openChartLinkedTables(QplWindow* frame) {
    if (tableOps && tableOps->openLinkedTables) tableOps->openLinkedTables(frame);
}
