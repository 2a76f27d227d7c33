// Creating and freeing the internal clipboard.
#include "graph/editor/internalclipboard.h"

#include "framework/base/alert.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/file/graphclipboard.h"
#include "graph/model/elementlist.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

int16_t initInternalClipboard() {
    initArrayStep(&clipboardCharts, sizeof(void*), 4);
    clipboardElements = newRecordList();
    if (!clipboardElements) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    return 1;
}

void freeInternalClipboard() {
    for (int32_t i = 0; i < clipboardCharts.count; ++i)
        freeFileChart(static_cast<Chart*>(getArrayPtr(&clipboardCharts, i)));
    freeArray(&clipboardCharts);
    // The elements go through their classes, which release what they own.
    freeElementList(clipboardElements);
    clipboardElements = nullptr;
}
