// The graph module's internal clipboard: the elements and charts that copy
// puts aside for paste and for rendering the private clipboard format.
#pragma once
#include <cstdint>

// The clipboard's lists are clipboardCharts (Chart pointers it owns) and
// clipboardElements (null before the start and after the end) of
// graph/model/file/graphclipboard.h.

// Creates the empty clipboard. 1, or 0 after the out-of-memory box when the
// element list cannot be created.
int16_t initInternalClipboard();
// Frees every chart and element it holds, then its storage; safe to call
// when it was never created.
void freeInternalClipboard();
// Frees every chart and element it holds and keeps the empty lists: what
// the clipboard's release asks for.
void emptyInternalClipboard();
// The number of elements it holds (0 when it was never created).
int32_t countClipboardElements();
