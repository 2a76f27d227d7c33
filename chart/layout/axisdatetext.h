// A value of a date axis as text: a calendar date and time, or a time
// span, in the axis's own date format.
#pragma once
#include <string>

struct ChartAxis;

// The value by the axis's value date format: a calendar date (dateFlags
// 0x2) or a time span, its fields padded. The token list is copied with an
// end mark: one read from a file may fill all its entries.
std::string formatAxisDate(const ChartAxis* axis, double value);

// Whether values on the axis are dates or time spans (dateFlags 0x1).
bool isDateAxis(const ChartAxis* axis);

// The same text for a label's markup, every slash doubled; false when
// memory ran out.
bool formatAxisDateMarkup(const ChartAxis* axis, double value, std::string& out);
