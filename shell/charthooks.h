// The table window's chart commands (new charts of every kind, the
// statistics and histogram of a selection, charts from a template file),
// which the program's table of table window commands names, and the pipe's
// chart requests and the option panels of the chart kinds, installed at
// start-up and removed at the end.
#pragma once
#include <cstdint>

struct QplWindow;

// The table window's chart commands on the window's selection.
int16_t createTableChart(QplWindow* table, int16_t kind);
int16_t showTableStatistics(QplWindow* table);
int16_t showTableHistogram(QplWindow* table);
int16_t runTableTests(QplWindow* table);
int16_t createTableChartsFromTemplate(QplWindow* table);
// False for the statistics, tests and histogram commands while their computation
// is not installed, and for a new chart of a kind whose curves no installed
// renderer draws (the ribbon chart).
bool offersTableChartCommand(int16_t command);
// The graph window's chart commands: the same kinds left out.
bool offersGraphChartCommand(int16_t command);
// Whether the new-chart or change-kind command (139 to 151) is offered by
// the renderers its kind needs.
bool offersChartKindCommand(int16_t command);

void installChartHooks();
void removeChartHooks();
