// What chart creation asks of two subsystems above the chart model: the
// statistics of a table selection (data analysis) and the import of graphics
// and graph files into a graph window (graphics import). Each is installed
// at start-up by its subsystem; a test installs a double. Each slot's
// comment says what an empty slot (or no table) does.
#pragma once
#include <cstdint>

struct Chart;
struct QplWindow;

struct SelectionStatisticsOps {
    // The descriptive statistics of the data copied into `scratch`; the
    // result window is left in scratch->owner. Non-zero on success. Empty: 0.
    int16_t (*computeDescriptiveStatistics)(Chart* scratch, int16_t session);
    // The frequency distribution, the same way. Empty: 0.
    int16_t (*computeFrequencyDistribution)(Chart* scratch, int16_t session);
    // The statistics summary text of the selection; its result is passed
    // on. Empty: 0.
    int16_t (*computeStatisticsSummary)(QplWindow* table, Chart* scratch, int16_t session);
};
void setSelectionStatisticsOps(const SelectionStatisticsOps* ops);
const SelectionStatisticsOps* getSelectionStatisticsOps();

struct GraphicsImportOps {
    // Imports the file into the graph window at (x, y) cm with the size
    // (0, 0: its own). 1, or 0 on failure. Empty: 0.
    int16_t (*importFileAt)(QplWindow* graph, const char* path, int32_t fileType, double x, double y, double width,
                            double height);
    // Reads a graph file into the document's current element list (import
    // kinds 2 and 3). 1, or 0 on failure. Empty: 0.
    int16_t (*importFileIntoGraph)(QplWindow* graph, const char* path, int32_t fileType);
};
void setGraphicsImportOps(const GraphicsImportOps* ops);
const GraphicsImportOps* getGraphicsImportOps();
