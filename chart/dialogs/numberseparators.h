// The separator panel ("RSCPANEL" 20): the decimal and grouping characters
// of chart numbers, with a button that offers the defaults.
#pragma once
#include <cstdint>

// Items of the panel.
namespace separatoritem {
constexpr int16_t grouping = 2, decimal = 5, defaults = 6, ok = 7, cancel = 8;
} // namespace separatoritem

// Shows *grouping and *decimal; the defaults button puts *defaultGrouping
// and *defaultDecimal into the items. On OK the first character of each
// item is stored (an empty item stores the character 0). Always 1.
int16_t editNumberSeparators(char* decimal, char* grouping, const char* defaultDecimal, const char* defaultGrouping);
