// The tick search of date axes: the calendar or time unit, the units per
// major tick and per minor tick, and the label angle.
#pragma once
#include <cstdint>

#include "framework/base/date.h"

struct Chart;
struct ChartAxis;

// What one trial of a unit found.
struct DateTickTrial {
    double maxTicks;      // labels that fit along the axis (at least 1)
    double tickCount;     // units / unitsPerTick
    int32_t unitsPerTick; // the step tried last
    int16_t status;       // 0 fits; 1 try a coarser unit; -1 a finer one
};

// Chooses the unit, major step (units per tick, ChartAxis::majorStep),
// minor step (minorStep) and, unless the user fixed it, the label angle of
// a date axis. With checkFormat the tick-label format is built for each
// unit tried. 0 when a label could not be measured.
int16_t chooseDateTicks(Chart* chart, ChartAxis* axis, int16_t checkFormat);
// One trial of the unit of *flags over low..high at label angle *angle
// (tenths of a degree): the smallest allowed step whose ticks fit. 0 when
// the label could not be measured.
int16_t fitDateTicks(Chart* chart, int16_t checkFormat, ChartAxis* axis, int16_t* flags, DateValue low, DateValue high,
                     int16_t* angle, DateTickTrial* trial);
// The units per minor tick: 1 when one unit is wide enough for a label of
// the second style, else the smallest allowed step that divides the major
// step and is wide enough; when none up to the major step is, minorStep
// stays as it was. 0 when a label could not be measured or low plus one
// unit is no date.
int16_t chooseDateMinorStep(Chart* chart, ChartAxis* axis, DateValue low, DateValue high);
// Sets the tick origin of a date axis (the first tick of an automatic step)
// to the start of the period of `unitsPerTick` units that holds the
// minimum; on a reversed axis, which runs downward from its minimum, to the
// first period start at or above the minimum.
// 0 (origin unchanged) when the date cannot be formed.
int16_t alignDateTickOrigin(ChartAxis* axis, int16_t unitsPerTick);
