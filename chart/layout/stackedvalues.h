// Stacked values and merged X columns: two passes that change a chart's
// data store for one computation and put it back afterwards.
//
// Stacking brings every Y column onto one side (the side with more of
// them; the left on a tie) and, for hundred-percent stacks (state bit
// 0x04), turns each row's values into percentages of the row's sum. The
// empty-cell test and the percentages apply to the columns of the side the
// values were brought onto. The values are put back from a copy taken
// before they were scaled, so the store comes back bit for bit.
#pragma once
#include <cstdint>

struct Chart;
struct ColumnTypeCounts;

// Saved column types: one i16 per store column plus one, -1 where the type
// was not changed; element 0 holds the type that was changed (stacking) or
// the old top-X count (merging). Row factors of the hundred-percent form:
// rows + 1 factors (100 / row sum; minus infinity for a sum below 1e-300;
// kMissingValue for a row without values), followed by the values of the
// stacked columns before scaling, row by row.
//
// 1 on success. 0 with the chart's error bit on lack of memory, 0 after
// message 0x0EA1001A (no error bit) for an empty cell of a stacked line,
// area or bar chart; the store and the counts are then as before and both
// arrays null.
int16_t prepareStackedValues(Chart* chart, ColumnTypeCounts* counts, int32_t yColumns, int16_t** savedTypes,
                             double** rowFactors);
// Puts values and types back and releases both arrays (null ones are
// ignored).
void restoreStackedValues(Chart* chart, int16_t** savedTypes, double** rowFactors);
// Top-X columns (9) become bottom-X columns (2) for the computation. 0 with
// the error bit on lack of memory.
int16_t mergeTopXColumns(Chart* chart, ColumnTypeCounts* counts, int16_t** savedTypes);
void restoreTopXColumns(Chart* chart, ColumnTypeCounts* counts, int16_t** savedTypes);
