// Reading foreign files into a scratch element list: the document's own list
// is set aside while the reader fills a new one, and it is back in every
// outcome before the caller decides where the read elements go.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphDocument;
struct RecordList;

// Fills the document's current element list; true on success (failures are
// reported by the reader).
using ScratchReader = bool (*)(GraphDocument* document, void* context);

// What a scratch import brought: the list of read elements, selected with
// handles, and their common bounds without line widths. A null list: nothing
// was read (the document is as it was).
struct ScratchImport {
    RecordList* list;
    Rect bounds;
};

// Puts an empty list in place of the document's (no memory: the message,
// nothing read), runs `read` on it, and keeps what it read when it succeeded
// and made at least one element: groups relinked, the loaded charts bound to
// their parts when `attachCharts` is set, every element selected. The
// document's own list and selection count are back whatever happened; a list
// that is handed back belongs to the caller (insertElementList or
// freeElementList).
ScratchImport importIntoScratchList(GraphDocument* document, ScratchReader read, void* context, bool attachCharts);
