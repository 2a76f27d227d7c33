// The options form of the histogram of a table selection: first class
// centre, class width and number of classes.
#pragma once
#include <cstdint>

namespace analysis {

// Shows the three values ("%g", the count as an integer) and reads them back
// when confirmed: 1 with the values updated, 0 when cancelled or the form
// cannot be opened (the values as they were). A field that holds no number
// reads as 0; a field left as shown keeps its value.
int16_t histogramOptions(double* firstCentre, double* classWidth, int32_t* classCount);

} // namespace analysis
