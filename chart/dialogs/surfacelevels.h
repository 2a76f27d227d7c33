// The levels of surface charts in the curve slots: the decimals of the
// level labels when the levels are computed again, the styles of the first
// and the last level, and the comparisons that tell the notebooks whether
// an end style changed the levels.
#pragma once
#include <cstdint>

#include "chart/model/chart.h"

// The styles of the first and the last level as the level page left them.
struct LevelEndStyles {
    FillStyleEntry startFill;
    FillStyleEntry endFill;
    LineStyleEntry startLine;
    LineStyleEntry endLine;
};

// The slot of level i (counted from 0): (i mod 31) + 1.
int16_t levelSlotOf(int32_t level);

// The slot whose style is the last level's: the highest slot from `from`
// down whose base value is not missing, slot 1 when there is none.
int16_t lastLevelSlot(const ChartCurve* slots, int16_t from);

// Lays the level axis out (the axis copy of the change, not yet in the
// chart) so that its value list holds the level positions, and raises the
// decimals of the level labels to what the levels need: the template's,
// then each level slot's. `templateCurve` and `slots` (33) are the curves
// the change will write.
void recomputeLevels(Chart* chart, ChartAxis* axis, ChartCurve* templateCurve, ChartCurve* slots);

// Gives the slots of the first and the last level their styles (the lines
// in line mode) and, with any share flag, passes the first level's fill
// parts on to slots 1 to 32. `valueAxis` may be null (charts without
// one). `slots` are the 33 curves the change writes.
void setLevelEndStyles(const Chart* chart, const ChartAxis* valueAxis, const ChartAxis* levelAxis,
                       const LevelEndStyles& values, bool lineMode, bool shareKind, bool shareSpacing, bool shareWord,
                       ChartCurve* slots);

// 1 when two colours differ in any of their four parts.
int16_t coloursDiffer(const ColourRecord& a, const ColourRecord& b);
// 1 when the first word of two fills (after the flags byte) differs.
int16_t fillWordDiffers(const FillStyleEntry& a, const FillStyleEntry& b);
// 1 when the hatch spacing word (the one after the hatch angle) differs.
int16_t fillSpacingDiffers(const FillStyleEntry& a, const FillStyleEntry& b);
