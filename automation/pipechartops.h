// What the table commands of the pipe ask of the chart modules: charts from
// a template graph file, and the statistics and histogram of a selection.
// Every slot may be empty; the command then answers -1.
#pragma once
#include <cstdint>

struct QplWindow;

struct PipeChartOps {
    // Fills the charts of the template graph file with the table window's
    // selection; the new graph window, or null.
    QplWindow* (*createChartsFromTemplate)(QplWindow* table, const char* templateFile, uint16_t options, uint16_t flag,
                                           uint16_t extra1, uint16_t extra2);
    // The descriptive statistics or the frequency distribution of the
    // selection in a new table window (ownedByProgram: the source window
    // belongs to a program); the new window, or null.
    QplWindow* (*showSelectionStatistics)(QplWindow* table, int16_t ownedByProgram);
    QplWindow* (*showSelectionHistogram)(QplWindow* table, int16_t ownedByProgram);
    // Whether the filled slot of a request (5, 13, 14, 49) reaches a built
    // operation; false answers the request -1 ("not built") at once.
    // Empty: every filled slot does.
    bool (*offersRequest)(int16_t request);
};
void setPipeChartOps(const PipeChartOps* ops);
const PipeChartOps& getPipeChartOps();
// Whether a request of the chart modules (5, 13, 14, 49) is built: its slot
// filled and offered.
bool offersPipeChartRequest(int16_t request);
