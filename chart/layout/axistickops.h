// What the axis scaling asks of the value axes above it: the date tick
// generator and the labels of logarithmic axes. The value axes install their
// table; until then (and for an empty slot) the simple forms named at each
// slot answer.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

struct AxisTickOps {
    // The first date tick at or before the axis's lower limit, *index its
    // number. Empty slot: the start of the tick period holding the smaller
    // limit (the axis's unit and major step), index 0.
    double (*firstDateTick)(const Chart* chart, const ChartAxis* axis, int32_t* index);
    // The date tick of number `index`. Empty slot: the first tick plus index
    // x the major step in the axis's unit; kMissingValue when that is no
    // date.
    double (*followingDateTick)(const Chart* chart, const ChartAxis* axis, int32_t index);
    // Width and height in drawing units of the label of `value` = base^
    // exponent of a logarithmic axis in its first label style; 0 when it
    // cannot be measured. Empty slot: the base ("10", "2" or "e") with the
    // exponent as superscript, measured as a chart text.
    int16_t (*makeLogLabel)(const Chart* chart, const ChartAxis* axis, double value, int16_t exponent, int32_t* width,
                            int32_t* height);
};
// Installs `ops` (kept, not copied); null takes the empty table.
void setAxisTickOps(const AxisTickOps* ops);

// The wrappers that supply the empty-slot defaults.
double getFirstDateTick(const Chart* chart, const ChartAxis* axis, int32_t* index);
double getFollowingDateTick(const Chart* chart, const ChartAxis* axis, int32_t index);
int16_t measureLogLabel(const Chart* chart, const ChartAxis* axis, double value, int16_t exponent, int32_t* width,
                        int32_t* height);
