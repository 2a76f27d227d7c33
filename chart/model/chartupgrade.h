// Bringing chart records of versions 38 to 79 to the meaning of version 80:
// the conversions inside the body that need values an old record holds only
// while it is read, and the fix-ups after the whole record was read.
#pragma once
#include <cstdint>

#include "chart/model/chart.h"

// Values of records before 42 that serve only the spacing-axis conversion.
struct OldSpanValues {
    double oldStart;
    double oldStep;
    int16_t oldMarks;
    double oldFrom;
    double oldTo;
};

// The body conversions, after the last curve slot of a record of `version`:
// the spacing axis (before 42), the old axis flag (before 44), state bit 0x10
// (before 48). 1, or 0 when an allocation failed.
int convertOldBody(Chart* chart, int16_t version, const OldSpanValues& old);
// Builds the spacing axis of a record before 42 and spreads the curves along
// it. 1, or 0 when a copy could not be allocated.
int convertOldSpanAxis(Chart* chart, const OldSpanValues& old);
// The wall flag of records before 44.
void convertOldAxisFlag(Chart* chart);

// The fix-ups after a record of `version` was read, in their order. 1, or 0
// when a copy of a name could not be allocated (the caller reports it).
int fixChartRecord(Chart* chart, int16_t version);
// Numbers the data sets of the store's columns when some column has none.
void numberDataSets(Chart* chart);
// Widens the margins by the room of the labels of the Y axes (records before 80).
void addAxisLabelRoom(Chart* chart);
