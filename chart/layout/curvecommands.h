// The representation of a curve: the small tests on its option word that the
// renderers share, the flag word of its registry entry, and the commands the
// chart object offers for a curve element (line, staircase, bars, stacked,
// 3-D blocks, box kinds, integrate, differentiate).
#pragma once
#include <cstdint>

#include "chart/layout/curveoptions.h"

struct Chart;
struct ChartCurve;
struct DynArray;

// The curve's markerBars switch (the third stored shape word): nonzero lets
// bars, circles and markers be drawn as enlarged outlined markers.
int16_t getMarkerBars(const ChartCurve* curve);

// Predicates on a curve's option word: 1 or 0.
int16_t isBarOrBoxCurve(const ChartCurve* curve);
int16_t isBlockLineCurve(const ChartCurve* curve);
int16_t isLineLikeCurve(const ChartCurve* curve);
int16_t isStepLikeCurve(const ChartCurve* curve);
int16_t hasErrorBarOption(const ChartCurve* curve);
int16_t isBlockBarOrBoxCurve(const ChartCurve* curve);
int16_t isIntervalBarCurve(const ChartCurve* curve);
int16_t isSideBySideBarCurve(const ChartCurve* curve);

// Curves 1..curveCount (slots wrapped by 32) with any bit of mask.
int32_t countCurvesWithOptions(const Chart* chart, uint32_t mask);

// The registry flag word of a curve from the samples it drew (its
// legendSymbolWord) and its markerBars switch.
uint32_t convertCurveFlags(uint32_t legendFlags, int16_t markerBars);

// Which commands apply to the curve of the element: 1 with *mask and
// *current (the curve's option word) set, 0 when none apply.
int16_t getCurveCommandMask(Chart* chart, int16_t elementId, uint32_t* mask, uint32_t* current);
// Appends the offered command ids (int32) to the list, in menu order; stops
// at the first append that fails. The integrate and differentiate ids come
// last and form their own group.
void listCurveCommands(Chart* chart, int16_t elementId, DynArray* list);
// Rewrites the curve's option words for the command.
void applyCurveCommand(const Chart* chart, ChartCurve* curve, int32_t commandId);
