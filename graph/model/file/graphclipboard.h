// The internal clipboard of graph windows, written as a graph stream by
// writeGraphStream: the copied charts and elements.
#pragma once
#include "framework/base/dynarray.h"

struct RecordList;

// Chart references (Chart*) of the copied chart parts; empty (element size 0)
// until the clipboard is set up.
extern DynArray clipboardCharts;
// The copied elements; null until the clipboard is set up.
extern RecordList* clipboardElements;
