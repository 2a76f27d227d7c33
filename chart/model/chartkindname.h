// The display name of a chart's kind and the automatic name of a chart.
#pragma once
#include <cstdint>

#include "chart/model/chart.h"

// Copies the name of the chart's kind and subtype into `name` (size bytes,
// cut to fit); a kind without a name leaves `name` unchanged. Returns 1.
int getChartKindName(const Chart* chart, char* name, int32_t size);
// A chart whose name is empty or begins with '@' is named "@" and its kind's
// name; a name of the user's stays. 0 when the name cannot be stored.
int16_t setDefaultChartName(Chart* chart);
// The chart's name as the user sees it: an automatic name without its '@'
// marker, a name of the user's as it stands; "" when the chart has none.
const char* getShownChartName(const Chart* chart);
