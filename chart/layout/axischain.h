// Axis lookup and linked axis chains: the axes of a curve, walks along a
// chain and its lengths, free extra axes, sides and orientation, and the
// taking apart of chains; plus two small numeric utilities of the group.
//
// Links come from files: every walk follows at most 21 members, a link
// outside 1..21 ends it, and a chain with a cycle counts as no chain (the
// axis stands alone). `axes` is the chart's axis array: AxisNumber n is
// axes[n - 1].
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct ChartCurve;

// The axes of a curve. Each writes the ColumnType of the curve's values on
// that axis (0 when none applies) and returns the record, or null.
ChartAxis* getCurveXAxis(Chart* chart, const ChartCurve* curve, int16_t* type);
ChartAxis* getCurveYAxis(Chart* chart, const ChartCurve* curve, int16_t* type);
ChartAxis* getCurveZAxis(Chart* chart, const ChartCurve* curve, int16_t* type);
// The number of the end of the chain of axis n (n itself when unlinked).
int16_t followToChainEnd(const Chart* chart, int16_t n);

ChartAxis* findAxisChainStart(ChartAxis* axes, ChartAxis* axis);
// The number of the chain's end, -1 for an unlinked axis.
int16_t findAxisChainEnd(const ChartAxis* axes, const ChartAxis* axis);
ChartAxis* getPreviousAxis(ChartAxis* axes, const ChartAxis* axis);
// previousAxis steps from axis n to the start; 0 for n = -1.
int16_t countChainSteps(const ChartAxis* axes, int16_t n);
int16_t countAxisChainMembers(const ChartAxis* axes, const ChartAxis* axis);
double getAxisLength(const ChartAxis* axes, int16_t n);
// Length of axis n and of every axis before it in its chain (cm).
double sumChainLengths(const ChartAxis* axes, int16_t n);
// Distance from the far end of the axis back to the start of its chain,
// gaps included; 0 for an axis not in use.
double getAxisChainOffset(const ChartAxis* axes, const ChartAxis* axis);
// The whole drawn length of the chain that holds axis n.
double getChainEndOffset(const ChartAxis* axes, int16_t n);
// Set the origin (x and/or y) or the far corner of every axis before the
// given one in its chain; the number of axes changed. Far corners are work
// state of the computation: without one nothing changes.
int16_t setChainOrigins(Chart* chart, ChartAxis* axis, double value, int16_t setY, int16_t setX);
int16_t setChainFarCorners(Chart* chart, ChartAxis* axis, double x, double y);

inline constexpr int16_t kExtraAxisCount = 14; // axes 6..19
int16_t listExtraAxisNumbers(int16_t out[kExtraAxisCount]);
int16_t isFreeExtraAxis(const ChartAxis* axis);
// The first free extra axis number, -1 when none.
int16_t findFreeExtraAxis(const ChartAxis* axes);
int16_t countFreeExtraAxes(const ChartAxis* axes);
int16_t countMarkedExtraAxes(const ChartAxis* axes);

// 1 along x, 4 along y, 20 into the depth (0 for a linked member of
// another number).
int16_t getAxisOrientation(const ChartAxis* axis, int16_t n);
int16_t isAxisOnSide(const ChartAxis* axis, int16_t far, int16_t vertical);
int16_t countAxesOnSide(const ChartAxis* axes, int16_t far, int16_t onlyChainStarts, int16_t vertical);

// From the chain's start along nextAxis: links cleared, members reset to
// defaults (with all = 0 the end keeps its settings). Links removed.
int16_t dissolveAxisChain(ChartAxis* axes, int16_t n, int16_t all);
// Takes axis n out of its chain (with relink its neighbours are joined) and
// resets it when resetLinkedAxis allows. 1 when something changed, 0 when
// nothing did (the end of a chain, an unlinked axis, n = -1).
int16_t removeAxisFromChain(ChartAxis* axes, int16_t n, int16_t relink);
// Resets axis n when (mode set) it has a nextAxis or (mode clear) it is
// marked taken (flags2 0x01); 1 when reset.
int16_t resetLinkedAxis(ChartAxis* axes, int16_t n, int16_t mode);
// Dissolves the chain before the axis and every marked extra axis of the
// same kind; 14.
int16_t resetMarkedAxes(Chart* chart, ChartAxis* axis);

int16_t isNearlyEqual(double a, double b, double tolerance);
// Knuth's subtractive generator: a uniform double in [0, 1). A negative
// seed (re)starts it and becomes 1. The generator's table is kept with the
// caller's seed word in a static of this file.
double nextSubtractiveRandom(int32_t* seed);
