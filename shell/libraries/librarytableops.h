// What the graphics library windows ask of the chart data modules for the
// tables linked to the charts of graph files: the data links of a graph
// document's charts, where a linked table is found, and opening the linked
// tables of a graph window. The chart data issue fills the table; until then
// no graph file has linked tables. A test installs its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GraphDocument;
struct QplWindow;

struct LibraryTableOps {
    // Appends the file name of every data link of every chart of the
    // document. Empty: none.
    void (*collectDataLinks)(GraphDocument* document, std::vector<std::string>& names);
    // Looks for a linked table: `found` becomes where the file is, `note`
    // what the menu shows behind its name ("" when it is where the link
    // says). Empty: the table is where the link says.
    void (*locateTable)(const std::string& name, std::string& found, std::string& note);
    // Opens the tables linked to the charts of the graph window's document.
    // Empty: nothing.
    void (*openLinkedTables)(QplWindow* frame);
};
// Installs `ops` (kept, not copied); null removes them.
void setLibraryTableOps(const LibraryTableOps* ops);

// Whether the data links of charts can be collected at all.
bool hasChartDataLinks();
void collectChartDataLinks(GraphDocument* document, std::vector<std::string>& names);
void locateLinkedTable(const std::string& name, std::string& found, std::string& note);
void openChartLinkedTables(QplWindow* frame);
