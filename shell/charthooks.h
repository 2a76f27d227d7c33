// The chart commands of the table window (new charts of every kind, the
// statistics and histogram of a selection, charts from a template file) and
// the stand-in kind panels, installed at start-up and removed at the end.
#pragma once

void installChartHooks();
void removeChartHooks();
