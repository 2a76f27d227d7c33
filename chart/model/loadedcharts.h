// Binding chart parts to their charts after a graph file was read, a graph
// stream pasted or charts duplicated: parts that wait under a key find the
// chart that waits under the same key, or become plain groups.
#pragma once
#include <cstdint>

struct GraphDocument;

// The chart version from which on charts need not be recalculated after
// loading.
inline constexpr int16_t kCurrentLayoutVersion = 48;

// Every registered part whose key is below 1 is bound to the document's
// chart waiting under that key (a whole-chart part of a chart older than
// version 22 sets its flag 0x02); a part whose chart is missing becomes a
// plain group with its members. Then every waiting chart gets a key of its
// own, which its parts take. With askOld, a document whose only chart is
// older than version 48 is recalculated (command 137 posted to the view):
// asked first in a window of the user, at once in a window a session owns.
// 1.
int16_t bindLoadedCharts(GraphDocument* document, int16_t askOld);
