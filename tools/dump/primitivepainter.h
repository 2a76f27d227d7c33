// A small painter of a chart's output list for chartdump --png: draws the
// primitives of a routine run into a 24-bit memory bitmap (device kind 8)
// and writes it as a PNG file. A test aid to look at layouts, not the
// converter of the output list into graph elements.
#pragma once
#include <string>

struct RoutineSetup;

// 1 when the picture was written, 0 with the reason in *error.
int paintPrimitivesPng(RoutineSetup* setup, const char* path, std::string* error);
