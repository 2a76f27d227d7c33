// A small painter of a chart's output list for chartdump --png: draws the
// primitives of a routine run into a 24-bit memory bitmap (device kind 8)
// and writes it as a PNG file. A test aid to look at layouts, not the
// converter of the output list into graph elements.
#pragma once
#include <string>

struct RoutineSetup;

// 1 when the picture was written, 0 with the reason in *error. With
// `throughView` every point is first turned and projected through the
// chart's 3-D view, so that a scene laid out in depth shows as on the page.
int paintPrimitivesPng(RoutineSetup* setup, const char* path, std::string* error, bool throughView = false);
