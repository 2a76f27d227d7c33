// Whether an axis dialog changed an axis: two axes compared as a chart
// record stores them.
#pragma once

struct ChartAxis;

// True when the two axes write the same bytes into a chart record: the
// values, styles and texts a graph file keeps (an empty text and none are
// the same, fonts by their face), not the work fields of the last drawing.
// False as well when either could not be written.
bool sameStoredAxis(const ChartAxis* a, const ChartAxis* b);
