// Reading the data store and the value matrix of a chart record. Each reader
// catches the failures of its own reads, releases its cells and fails; a
// lack of memory is reported by the reader itself.
#pragma once

#include "chart/model/chartfile.h"

// The store of the record (cells as counted texts when textCells). 1 or 0.
int readDataStore(ChartFileContext& ctx, ChartDataStore& store, bool textCells);
// The value matrix of a chart that is not a text table. 1 or 0.
int readValueMatrix(ChartFileContext& ctx, ValueMatrix& matrix);
