// The charts just given a kind whose parameters are still to be chosen: the
// parameters their next computation asks for belong to the kind's change,
// whose undo step holds each chart as it was, parameters and all, so their
// dialog records no undo step of its own.
#pragma once

struct Chart;

// Marks the chart as just given its kind (with undo on).
void markKindChangeParameters(const Chart* chart);
// Whether the chart was marked; takes the mark off. Every computation of a
// chart calls it, so that a mark never outlives the computation it was for.
bool takeKindChangeParameters(const Chart* chart);
