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
};
void setPipeChartOps(const PipeChartOps* ops);
const PipeChartOps& getPipeChartOps();
