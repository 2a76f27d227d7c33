// The tick values of a value axis: the first major tick at or just before
// the axis's minimum, each next major tick, and the minor ticks between two
// major ticks, for linear ticks (an automatic step anchored at multiples of
// the step, or a user step through the axis's tick origin), decade ticks of
// logarithmic labels (base 10, 2 or e), date and time ticks in calendar
// units, and the ticks of a user tick list.
//
// The caller walks: v = firstTickValue; while v is not kMissingValue and
// lies in its window: minor ticks with firstMinorTick / nextMinorTick, then
// v = nextTickValue; and endTickSequence at the end. Whatever the limits and
// steps, a sequence ends: a tick that does not advance in the direction of
// the axis, or the tick after kMaxMajorTicks, is kMissingValue.
#pragma once
#include <cstdint>

struct ChartAxis;
struct TickList;

// Major ticks one sequence gives at most.
inline constexpr int32_t kMaxMajorTicks = 10000;

// The state of one walk over the ticks of an axis, kept by the caller.
struct TickSequence {
    double first;        // the first tick value; linear ticks count from it
    double value;        // the last major tick given
    double step;         // the major step in force (0 for a tick list)
    int16_t index;       // tick index: linear and date ticks count from 0,
                         // decade ticks hold the exponent, tick lists the entry
    int16_t direction;   // +1 when minimum <= maximum, else -1
    double minorStep;    // linear: step / (minorCount + 1); dates: units per minor tick
    int16_t minorCount;  // minor ticks per major interval that the caller asks for
    int16_t minorDecade; // decade ticks: exponent of the decade of the minor ticks
    int16_t minorK;      // decade ticks: number of the last minor mantissa
    int32_t given;       // major ticks given so far
    TickList* tickList;  // owned; endTickSequence releases it
};

// Starts the walk with major step `step` and returns the first tick value
// (kMissingValue when there is none: limits or step not finite, a step of 0
// or below, a tick list without a usable entry). A date axis gets its step
// rounded to whole units (at least 1) and its minor step (minorStep, 1 to the
// step) stored back, and with an automatic step its tick origin (values[5])
// set to the start of the tick period at the minimum.
double firstTickValue(ChartAxis* axis, double step, TickSequence* seq);
// The next major tick in the direction of the axis; kMissingValue when there
// is none (the date is no valid date, the tick list is exhausted, the tick
// does not advance, or kMaxMajorTicks were given).
double nextTickValue(const ChartAxis* axis, TickSequence* seq);
// The first minor tick after major tick `majorValue`; sets seq->minorCount
// to how many the caller asks for at most. kMissingValue when there are
// none (tick lists; decade ticks unless base 10 with step 1; date minor steps
// below one half).
double firstMinorTick(const ChartAxis* axis, TickSequence* seq, double majorValue);
// The minor tick after `value`; kMissingValue when there is none.
double nextMinorTick(const ChartAxis* axis, TickSequence* seq, double value);
// Releases the parsed tick list.
void endTickSequence(TickSequence* seq);

// The k-th mantissa (1 to 10) of n minor ticks inside a decade, counted in
// `direction` (-1: from the top of the decade); -1 when there is no k-th.
// n 1: {5}; 2: {2, 5}; 3: steps of 2.5; 4-8: steps of 2; 9-18: steps of 1;
// from 19: steps of 1/p, p the largest power of two not above n + 1.
double logMinorMultiplier(int16_t k, int16_t n, int16_t direction);

// 1 when the axis's decade ticks are on (label bits 0x80000, 0x100000 or
// 0x200000 without 0x400000).
int16_t hasDecadeTicks(const ChartAxis* axis);
