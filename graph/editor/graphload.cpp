// Loading graph documents.
#include "graph/editor/graphload.h"

#include "framework/base/alert.h"
#include "framework/files/filetype.h"
#include "framework/files/streamfile.h"
#include "framework/windows/windowlist.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/gemimport.h"
#include "graph/editor/graphfileops.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Fills an existing graph document from a path and readies it for display. The file type picks the
// route: a GEM file goes whole to importGemFile, while the rest is read from a stream and, on
// success, has its groups and charts linked up. formatMarker carries word from the reader back to
// the loader about whether the file brought a colour model. The frame entry point looks up the
// document and runs the same loader.
constexpr FileType kDocumentType = 1;
constexpr FileType kTemplateType = 2;
constexpr FileType kGemType = 3;
// Not a value the colour model chunk stores: the file had none.
constexpr int16_t kNoFormatMarker = -1;

// Goes through the graph service table, so without a table or its recalculateChart entry the
// charts keep their loaded results.
void recalculateCharts(GraphDocument* d) {
    const GraphServiceOps* ops = getGraphServiceOps();
    if (!ops || !ops->recalculateChart) return;
    for (int32_t i = 0; i < d->charts.count; ++i)
        ops->recalculateChart(d->viewWindow, static_cast<Chart*>(getArrayPtr(&d->charts, i)));
}

} // namespace

int16_t loadGraphDocument(GraphDocument* d, const char* path, int16_t recalcFlag) {
    if (!d || !path) return 0;
    const FileType type = getFileType(path);
    if (type == kGemType) return importGemFile(d, path, 0, recalcFlag);
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    // Must be set before reading: finding it unchanged afterwards is how the loader knows to use
    // the preferred colour model.
    d->formatMarker = kNoFormatMarker;
    const int16_t result = readGraphFile(d, &stream, path, graphread::withCharts);
    closeStream(&stream);
    // A file that keeps its colour model is shown in it.
    if (d->formatMarker == kNoFormatMarker) d->colourModel = graphPreferences().colourModel;
    d->formatMarker = 1;
    // Runs before the result check, so the view context follows the document's colour model even
    // after a failed read.
    if (d->viewVgc) d->viewVgc->colorModel = d->colourModel;
    if (result != 1) return result;
    if (type == kDocumentType || type == kTemplateType) addRecentGraphFile(d->frameWindow, path);
    fixGroupsAfterLoad(d);
    attachLoadedCharts(d, recalcFlag);
    if (d->frameWindow) updateWindowMenus(d->frameWindow);
    // Comes after attachLoadedCharts, and leaves templates as they were stored.
    if (graphPreferences().recalculateAfterLoad && type == kDocumentType) recalculateCharts(d);
    return result;
}

int16_t loadGraphWindowFile(QplWindow* frame, const char* path, int16_t) {
    return loadGraphDocument(graphDocumentOf(frame), path, 0);
}
