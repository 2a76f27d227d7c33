// Gridding of scattered X, Y, Z data: the points of a matrix chart (a row
// coordinate, a column coordinate and a value on each data row) become the
// chart's ValueMatrix on a regular grid, by inverse-distance weighting of the
// nearest points in the four quadrants or eight octants around each node, or
// placed directly when they already lie on the grid.
#pragma once
#include <cstdint>

struct Chart;
struct ColumnTypeCounts;
struct GridSettings;

// Builds chart->valueMatrix from the chart's working store (the store's rows
// are sorted and its incomplete rows blanked; makeDiagram restores the
// store). *rowAxisChanged asks for the row axis to take the new data range;
// the gridding sets it when the row coordinate's date state differs from
// the row axis's (null: no request, nothing reported back).
// The settings dialog (request 279) and the progress box (280, 281) go to
// the chart's graph window through sendWindowMessage; a chart without window
// is gridded with its stored or default settings and no box. 1 on success;
// 0 when the data are unusable (after a message), the dialog or the box was
// cancelled, or memory ran out (stateFlags error bit); no grid then.
int16_t gridXyzData(Chart* chart, ColumnTypeCounts* counts, int16_t* rowAxisChanged, int16_t valueAxisChanged);

// The settings stored in the chart.
GridSettings getStoredGridSettings(const Chart* chart);
void storeGridSettings(Chart* chart, const GridSettings& settings);

// The threads that share the nodes of a large grid: count > 0 at most that
// many, 0 (the default) one per processor; at most 8 in either case. The
// grid is the same whatever the count.
void setGriddingThreads(int32_t count);

// The node count along one coordinate: the intervals (maximum - minimum) /
// step, rounded when within 1e-9 of a whole number, plus 1; 0 for a step
// that is not above 0 or a count beyond the grid limit.
int64_t countGridNodes(double minimum, double maximum, double step);
