// Creating and freeing the internal clipboard.
#include "graph/editor/internalclipboard.h"

#include "framework/base/alert.h"
#include "framework/windows/clipboard.h"
#include "graph/editor/graphclipboard.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/file/graphclipboard.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

// The chart array is set up before the list is created, so emptying and freeing find a valid array
// even when this answers 0.
int16_t initInternalClipboard() {
    initArrayStep(&clipboardCharts, sizeof(void*), 4);
    clipboardElements = newRecordList();
    if (!clipboardElements) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    // The private format by which other windows of the program paste.
    if (!getClipboardFormat(kGraphClipboardFormat)) addClipboardFormat(kGraphClipboardFormat);
    return 1;
}

void emptyInternalClipboard() {
    for (int32_t i = 0; i < clipboardCharts.count; ++i)
        freeFileChart(static_cast<Chart*>(getArrayPtr(&clipboardCharts, i)));
    // The array keeps its storage for the next copy. Without the reset the freed charts would be
    // freed again next time.
    clipboardCharts.count = 0;
    if (!clipboardElements) return;
    const int32_t n = countRecords(clipboardElements, 1);
    // Elements are destroyed one by one first, since they may own more than their record; only
    // then is the list cleared.
    for (int32_t p = 1; p <= n; ++p)
        if (auto* e = static_cast<GraphElement*>(getRecord(clipboardElements, p))) destroyElement(nullptr, e);
    clearRecordList(clipboardElements);
}

int32_t countClipboardElements() { return clipboardElements ? countRecords(clipboardElements, 1) : 0; }

void freeInternalClipboard() {
    for (int32_t i = 0; i < clipboardCharts.count; ++i)
        freeFileChart(static_cast<Chart*>(getArrayPtr(&clipboardCharts, i)));
    freeArray(&clipboardCharts);
    // The elements go through their classes, which release what they own.
    freeElementList(clipboardElements);
    // Null marks the clipboard as gone, which countClipboardElements and emptyInternalClipboard
    // test for.
    clipboardElements = nullptr;
    removeClipboardFormat(kGraphClipboardFormat);
}
