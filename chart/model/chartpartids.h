// The identifiers of the drawable parts of a chart (ChartElementId) and the
// lookups from an identifier to the axis and curve records behind it.
//
// An identifier is a group base plus an index: groups 0 to 3 have the base
// group x 10000, groups 4 to 10 the bases 30100 to 30700. Axis parts carry
// the axis number as index, curve parts the curve number plus 21 (plus 1021
// and 2021 for their further lines), label places 10022 and up.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct ChartCurve;

namespace partid {
constexpr int16_t firstCurve = 22;          // curve 1
constexpr int16_t lastCurve = 53;           // curve 32
constexpr int16_t firstCurvePart = 1022;    // further parts of curves: no stored place
constexpr int16_t firstPlace = 10022;       // label place 0
constexpr int16_t lastPlace = 19999;        // label place 9977
constexpr int16_t firstExtraLabel = 19997;  // placed by placeOffsets[0]
constexpr int16_t secondExtraLabel = 19998; // placed by placeOffsets[1]
constexpr int16_t wholeChart = 20000;
constexpr int16_t firstTitle = 20001;
constexpr int16_t lastTitle = 20003;
constexpr int16_t legendBox = 22000; // valueBoxes[0]
constexpr int16_t legendEntries = 22001;
constexpr int16_t secondBox = 23000;     // valueBoxes[1]
constexpr int16_t separateScale = 23100; // axis 21 drawn as a scale of its own

// The legend entry of curve n is firstPlace - 1 + n (its error-bar sample
// 1000 above). Slot 0, which keys a contour map's class below its lowest
// level, would fall on axis 21's major grid (10021): its entry takes the id
// after slot 32's, inside the legend's range, which folds to curve 1.
constexpr int16_t lowestClassEntry = 10054;
} // namespace partid

// The part groups a chart can switch off: the group's id, its bit in
// Chart::groupSwitches and the flag its part elements carry. The whole chart
// comes last, so that a part of one of the other groups finds its own first.
struct SwitchablePartGroup {
    int16_t id;
    int16_t switchBit;
    int32_t partFlag;
};
inline constexpr SwitchablePartGroup kSwitchablePartGroups[] = {
    {partid::legendBox, 0x04, 0x2000},
    {partid::secondBox, 0x08, 0x4000},
    {partid::separateScale, 0x10, 0x20000000},
    {partid::wholeChart, 0x02, 0x1000},
};

// The axis number 1 to 21 of an axis part (ids 1 to 21, and the ids base + 1
// to base + 21 of the groups 1 and 3 to 10); 0 for every other id.
int16_t mapPartIdToAxis(int16_t id);
// Which of the ten offset pairs of the axis (ChartAxis::offsets) places the
// part; -1 for an id that is no axis part.
int16_t mapPartIdToOffsetPair(int16_t id);
// The axis record of an axis part (axes[n - 1]); null for any other id.
ChartAxis* getChartAxis(Chart* chart, int16_t id);

// The curve index of a curve part: 0 (the template curve) for ids of 0 and
// below, 1 for the two extra labels 19997 and 19998, else the curve number
// 1 to 32 that the id folds to. Ids below 22 that are not 0 or below (axis
// ids) have no curve and give 0.
int16_t mapCurveIdToIndex(int16_t id);
// The template curve for index 0, else slots[index].
ChartCurve* getChartCurve(Chart* chart, int16_t id);
