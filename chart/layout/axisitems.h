// The private primitive lists of axis parts merged into a chart's output.
#pragma once
#include <cstdint>

struct Chart;
struct RecordList;

// Moves every record of the list to the end of the chart's output list,
// except, when idA or idB is nonzero, records of element id idA or idB;
// then releases the list with what is left in it (the graph elements of
// left object references too). An object reference's element goes with
// its record, never shared. A line's owner index (an index in `list`)
// follows its owner to the output list, 0 when the owner was left out. A null list does nothing. A record that cannot
// be moved for lack of memory is released and sets the error bit. 1.
int16_t mergeAxisItems(Chart* chart, RecordList* list, int16_t idA, int16_t idB);
