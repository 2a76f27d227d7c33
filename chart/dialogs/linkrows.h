// The rows of the links dialog and the edits behind them: the text of one
// merged column, the role changes a data set accepts, and the axes that the
// used sides of a links change reset.
#pragma once
#include <cstdint>
#include <string>

struct Chart;
struct LinkColumn;
struct LinkSet;

// The base role of a role index: 1 to 7 for 1 to 7 and for 8 to 14; 0 for 0.
int16_t baseRole(int16_t role);
// The list row of merged column `index`: source, header and role, with the
// hidden mark of a switched-off curve. Sets the column's axis side.
std::string formatLinkListRow(const Chart* chart, LinkSet* set, int32_t index);
// Gives merged column `index` the role `role` (0 to 14) and keeps the curve
// groups of the set in order. 1, or 0 after message 0x0EA10140 when the
// data set would have more columns of a non-Y role than Y columns.
int16_t changeColumnRole(LinkSet* set, int32_t index, int16_t role);

// The axis sides (bit 1 << side) that the merged columns use.
int16_t collectUsedSides(const LinkSet* set);
// Resets the X pair (axes 1 and 2) and the Y pair (axes 4 and 5) whose use
// changed against `sidesBefore`, keeping the longer chain offset of the
// pair as their segment length.
void adjustAxesAfterLinks(Chart* chart, const LinkSet* set, int16_t sidesBefore);
