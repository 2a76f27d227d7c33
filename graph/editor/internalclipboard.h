// The graph module's internal clipboard: the elements and charts that copy
// puts aside for paste and for rendering the private clipboard format.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"

struct RecordList;

// Global: one internal clipboard for the whole program, created at start by
// initInternalClipboard and freed at the end by freeInternalClipboard.
// `clipboardCharts` holds Chart pointers it owns; `clipboardElements` the
// copied elements (null before the start and after the end).
extern DynArray clipboardCharts;
extern RecordList* clipboardElements;

// Creates the empty clipboard. 1, or 0 after the out-of-memory box when the
// element list cannot be created.
int16_t initInternalClipboard();
// Frees every chart and element it holds, then its storage; safe to call
// when it was never created.
void freeInternalClipboard();
