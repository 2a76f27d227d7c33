// A value of a date axis as text: a calendar date and time, or a time
// span, in the axis's own date format.
#pragma once
#include <string>

struct ChartAxis;

namespace analysis {

// The value by the axis's value date format: a calendar date (dateFlags
// 0x2) or a time span, its fields padded.
std::string formatAxisDate(const ChartAxis* axis, double value);

} // namespace analysis
