// The linked data sources of a chart: re-reading its data sets from their
// tables, the working lists (LinkSet) from which the refresh and the links
// dialog rebuild the data store, removing a data set and re-reading one
// data set from another file.
#pragma once
#include <cstdint>
#include <vector>

struct Chart;
struct ChartDataStore;
struct QplWindow;
struct TableDocument;

// Bits of Chart::creationOptions (the chart's link options).
namespace linkoption {
constexpr uint16_t takeTitles = 0x0001;     // titles from the table of data set 0
constexpr uint16_t newNames = 0x0002;       // names from the tables; request 0x2000000
constexpr uint16_t allLines = 0x0004;       // line ranges recomputed on every refresh
constexpr uint16_t request100 = 0x0008;     // request 0x100 on refresh
constexpr uint16_t request80000 = 0x0010;   // request 0x80000 on refresh
constexpr uint16_t request100000 = 0x0020;  // request 0x100000 on refresh
constexpr uint16_t groupMode = 0x0040;      // columns taken afresh from the table's roles
constexpr uint16_t rolesByFirst = 0x0080;   // added tables: roles of data set 0, in order
constexpr uint16_t keepRoles = 0x0100;      // added tables keep their roles
constexpr uint16_t rolesByPattern = 0x0200; // added tables: the chart's role pattern
constexpr uint16_t patternRepeat = 0x0400;  // the pattern repeats after its first "/"
constexpr uint16_t byPosition = 0x0800;     // with rolesByFirst: by column number
constexpr uint16_t codesAsGiven = 0x1000;   // roles not moved to the drop quadrant's axes
} // namespace linkoption

// One data set's table while a LinkSet lives.
struct LinkSource {
    QplWindow* window; // null: not linked, or the file was not found
    int16_t wasOpen;   // 1: open before (never closed here)
    int32_t fromLine;
    int32_t toLine;
    int16_t empty; // 1: no column of the data set has a role
};

// A chart column or a table column.
struct LinkColumn {
    int32_t sourceColumn; // column of the table window
    int32_t chartColumn;  // 1-based store column; 0 for a column the chart lacks
    int16_t role;         // 0..14 (ColumnType)
    int16_t side;         // 1 left Y, 2 right Y, 3 bottom X, 4 top X; 0 none
    int16_t columnKind;
    int16_t group; // curve group
    int16_t dataSet;
    char displayFormat[38];
    char header[16]; // plain text of the column's name, at most 15 characters
    int16_t flags;
};

struct LinkWindow {
    QplWindow* window;
    int16_t wasOpen;
};

// The working lists, built and released together.
struct LinkSet {
    std::vector<LinkSource> sources;      // one per DataLink, in link order
    std::vector<LinkColumn> columns;      // the chart's columns in store order
    std::vector<LinkColumn> merged;       // all data sets' columns merged with their tables
    std::vector<LinkWindow> extraWindows; // tables replaced while the set lived
};

// Re-reads every linked data set of the chart (commitEdits: the tables'
// pending edits and formula columns first). The rebuild's result; 1 when
// nothing is linked or no table could be opened; 0 on failure (the chart
// keeps its store).
int16_t refreshChartFromLinks(QplWindow* graph, Chart* chart, int16_t commitEdits);
// The chart recalculate command's refresh: the derived data cache dropped,
// then refreshChartFromLinks with commitEdits.
int16_t refreshChartForRecalc(QplWindow* graph, Chart* chart);
// After a table's recalculation: in every graph window without owner, every
// chart whose data-table name is the table's path is refreshed, one
// undoable change per window.
void refreshChartsOfTable(TableDocument* table);
// Builds the set (tables opened hidden, columns listed and merged). 1, or 0
// after the out-of-memory alert (the set released).
int16_t collectChartLinks(QplWindow* graph, Chart* chart, LinkSet* set);
// Closes the tables the set opened and empties its lists.
void freeLinkSet(LinkSet* set);
// Writes the (edited) set back: links take the sources' line ranges, then
// the store is rebuilt from the merged columns ordered by group. 1, 0
// failure (the old store kept), -1 the ordering failed.
int16_t applyLinkSet(Chart* chart, LinkSet* set);
// Removes data set `dataSet` with its columns; the later data sets move
// down, their groups close up. 1, or 0 (the store unchanged).
int16_t removeDataLink(Chart* chart, int32_t dataSet);
// Re-reads the data set of merged column `mergedIndex` from its link's
// (new) file into the set. 1, or 0 when the table cannot be opened or
// memory fails.
int16_t relinkDataSet(QplWindow* graph, Chart* chart, LinkSet* set, int32_t mergedIndex);
// Numbers the curve groups of the chart's columns anew (charts before
// version 54).
void renumberChartGroups(Chart* chart, int16_t textStore);
// The last line (down to 0) / the first line (from 1) that is chosen and
// used; -1 / the line count when none.
int32_t lastChosenUsedLine(const TableDocument* table);
int32_t firstChosenUsedLine(const TableDocument* table);
