// The operations of a ValueList (chart/model/chartaxis.h): the values of an
// axis's tick set.
#pragma once
#include <cstdint>

struct Chart;
struct ValueList;

// values[i]; the caller keeps i below count.
double getValueListItem(const ValueList* list, int32_t i);
// Frees the values; count 0.
void clearValueList(ValueList* list);
// Stores x at i, growing the list to i + 1 entries (new ones 0) when i >=
// count. 1; 0 with the list unchanged and the chart's error bit set when it
// cannot grow (or i is negative or beyond the 16-bit count).
int16_t setValueListItem(Chart* chart, ValueList* list, int32_t i, double x);
