// Progress boxes and titles of the graph renderings.
#include "io/graphics/renderprogress.h"

#include <cstdio>

#include "framework/resources/reslib.h"
#include "framework/windows/pointers.h"
#include "framework/windows/progressbox.h"
#include "framework/windows/window.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

// Gives a rendering its feedback, a progress box for a large enough document or else the wait
// pointer, and builds the title of an export. When the wait pointer is chosen the result is null.
// That null must still be passed to closeRenderProgress, which then restores the pointer.
ProgressBox* openRenderProgress(GraphDocument* d, int32_t threshold, const char* title) {
    const bool sessionOwned = d && d->frameWindow && d->frameWindow->ownerTag != 0;
    const int32_t n = d ? countRecords(d->elements, 1) : 0;
    if (!d || sessionOwned || n < threshold) {
        setPointer(pointershape::wait);
        return nullptr;
    }
    return openProgressBox(d->frameWindow, title ? title : "", 0);
}

void closeRenderProgress(ProgressBox* box) {
    if (box)
        closeProgressBox(box);
    else
        restorePointer();
}

void formatExportTitle(char* out, int32_t size, const char* format, bool withPreview) {
    char exporting[100], suffix[100] = "";
    copyResString(ids::grapheditor::exportingTitle, exporting, sizeof exporting);
    if (withPreview) copyResString(ids::grapheditor::withPreviewSuffix, suffix, sizeof suffix);
    // snprintf cuts a title that does not fit and still ends it with a zero byte.
    std::snprintf(out, static_cast<size_t>(size), withPreview ? "%s %s %s" : "%s %s", exporting, format, suffix);
}
