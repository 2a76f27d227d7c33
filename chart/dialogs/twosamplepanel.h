// The panel before the two-sample tests of a table selection: the two
// samples (name, mean, standard deviation, number of values) to check and
// correct, the tests to run and the graph window of the report.
#pragma once
#include <cstdint>

#include "text/charstyle.h"

struct QplWindow;

// One sample, owned by the caller of the tests; the name is an owned block
// of allocMem (or null), the style a copy.
struct SampleSummary {
    double variance; // the square of the standard deviation
    double mean;
    int32_t count;  // 0 when the sample has fewer than 3 values
    int32_t column; // its column in the chart's data store; 0 for none
    char* name;     // plain text, owned
    CharStyle style;
};

// The test choice, kept by the caller between calls.
struct TwoSampleSwitches {
    int16_t independentTests;
    int16_t pairedTests;
    int16_t meanTests;
    int16_t varianceTests;
};

// Runs form "RSCPANEL" 13. Confirmed (1): the samples take the names,
// means, squared deviations and counts shown, the switches the four check
// boxes, *target the chosen graph window (null: a new one). Otherwise (0,
// also when the form or its list cannot be made) nothing changes. Paired
// tests cannot be chosen when pairingImpossible. A test needs both counts
// above 2 (else message 0x0EA100C5 and the form stays).
int16_t editTwoSampleTests(QplWindow** target, SampleSummary* first, SampleSummary* second, TwoSampleSwitches* switches,
                           int16_t pairingImpossible);
