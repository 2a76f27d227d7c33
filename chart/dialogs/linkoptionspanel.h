// The link options panel ("RSCLINKS" 1): the option word that governs how a
// chart follows its tables (ChartLinkOptions bits 0x0001 to 0x0040). The
// preferences edit the default word of new charts with it.
#pragma once
#include <cstdint>

// Items of the panel.
namespace linkoptionitem {
constexpr int16_t ok = 3, rowsNew = 7, columnsNew = 8, zRescale = 9, titles = 11, recalcRequest = 12;
constexpr int16_t someLines = 13, allLines = 14, groupMode = 15;
} // namespace linkoptionitem

// Shows the word; with `enable` the items may be changed (items 7 to 9 only
// also with `enableRescale`) and OK takes their states back. 1 when the
// panel ended with OK.
int16_t linkOptionsPanel(uint16_t* options, int16_t enable, int16_t enableRescale);
