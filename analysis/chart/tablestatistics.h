// The statistics of a table selection handed to the chart model's
// SelectionStatisticsOps: the statistics table, the histogram and the
// two-sample tests.
#pragma once

namespace analysis {

// Installs (null: removes) the three operations.
void installSelectionStatistics();
void removeSelectionStatistics();

} // namespace analysis
