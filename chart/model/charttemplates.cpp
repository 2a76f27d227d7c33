// Template graph files whose charts are refilled from a table selection.
#include "chart/model/charttemplates.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/chartneighbourops.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/chartdatacopy.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "framework/windows/canvas.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/insertlist.h"
#include "graph/editor/selection.h"
#include "graph/editor/statustext.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// Copies a table window's selection into the charts of a template graph and computes those that
// took it together. The template either opens as a new graph window, or is imported into an
// existing graph on a scratch element list and merged there at a point. While the scratch list
// stands in for the document's elements, the own list is kept in the request, and restoreOwnList
// must put it back before the merge or the release. A request waiting for its click is held in
// gWaiting under its view until the placement handler or a newer request for that view takes it
// out.
constexpr uint32_t kRescaleRequests = chartstate::rescaleX | chartstate::rescaleY | chartstate::rescaleZ;
constexpr int16_t kWholePageZoom = 3;
constexpr int16_t kPlacingPointer = 11;
constexpr FileType kGraphFileType = 2;

// Global: the template options and the folder of the interactive road,
// remembered between uses for the program's run.
int16_t gTemplateOptions = 0;
char gTemplateFolder[1024] = "";

// Global: the template that waits for its click in a graph view, one per view.
struct WaitingTemplate {
    QplWindow* view;
    TemplateRequest* request;
};
std::vector<WaitingTemplate> gWaiting;

// Accepts null, so the result of openGraphWindow can be passed straight in and a single test of
// the document covers both failures.
GraphDocument* documentOfGraph(QplWindow* window) { return window ? chartDocumentOf(window) : nullptr; }

TemplateRequest* newRequest(QplWindow* table) {
    auto* request = static_cast<TemplateRequest*>(allocMem(sizeof(TemplateRequest)));
    if (!request) {
        alertMessage(ids::graph::outOfMemory);
        return nullptr;
    }
    request->table = table;
    // -1 marks a rectangle not yet measured; dropTemplateAt does nothing while x or y still has
    // it.
    request->rect = Rect{-1, -1, 0, 0};
    initArray(&request->charts, sizeof(Chart*));
    return request;
}

// Starts at index from: if the document had 3 charts before an import, from = 3 collects just the
// imported ones. The array receives pointers; the charts themselves stay with the document.
void collectDocumentCharts(GraphDocument* d, DynArray* charts, int32_t from) {
    for (int32_t i = from; i < d->charts.count; ++i) {
        Chart* chart = static_cast<Chart*>(getArrayPtr(&d->charts, i));
        appendArrayItem(charts, &chart);
    }
}

// Applies an option word to a chart as the REXX and pipe road does.
void applyFileOptions(Chart* chart, int16_t options) {
    if (options & templateoption::tableTitles) chart->stateFlags |= chartstate::takeTableTitles;
    if (options & templateoption::columnTitles) chart->stateFlags |= chartstate::namesFromColumns;
    // Has to come before the single axis bits: without rescaleAll the requests the chart brought
    // along are cleared, then X, Y and Z are set one by one. Options 0x10 thus leave rescaleX
    // alone set, while 0x04 sets all three.
    if (options & templateoption::rescaleAll)
        chart->stateFlags |= kRescaleRequests;
    else
        chart->stateFlags &= ~kRescaleRequests;
    if (options & templateoption::rescaleX) chart->stateFlags |= chartstate::rescaleX;
    if (options & templateoption::rescaleY) chart->stateFlags |= chartstate::rescaleY;
    if (options & templateoption::rescaleZ) chart->stateFlags |= chartstate::rescaleZ;
}

// Hands the request over to the caller, who must release it. Null when the view has none, which
// releaseTemplateRequest accepts.
TemplateRequest* takeWaiting(QplWindow* view) {
    for (auto it = gWaiting.begin(); it != gWaiting.end(); ++it) {
        if (it->view == view) {
            TemplateRequest* request = it->request;
            gWaiting.erase(it);
            return request;
        }
    }
    return nullptr;
}

// Clearing ownElements makes a second call harmless; the test keeps it from setting the document's
// list to null.
void restoreOwnList(TemplateRequest* request) {
    GraphDocument* d = documentOfGraph(request->graph);
    if (d && request->ownElements) d->elements = request->ownElements;
    request->ownElements = nullptr;
}

} // namespace

// Unlike applyFileOptions this does not look at rescaleAll and cannot clear anything: the bits are
// only added to a chart, so requests it already has remain. Example: 0x12 gives namesFromColumns
// and rescaleX.
uint32_t templateStateBits(int16_t options) {
    uint32_t bits = 0;
    if (options & templateoption::tableTitles) bits |= chartstate::takeTableTitles;
    if (options & templateoption::columnTitles) bits |= chartstate::namesFromColumns;
    if (options & templateoption::rescaleX) bits |= chartstate::rescaleX;
    if (options & templateoption::rescaleY) bits |= chartstate::rescaleY;
    if (options & templateoption::rescaleZ) bits |= chartstate::rescaleZ;
    return bits;
}

QplWindow* createChartsFromTemplateFile(QplWindow* table, const char* path, int16_t options, int16_t hide, int16_t zoom,
                                        int16_t placeOnScreen, int16_t session) {
    ensureColumnRoles(table, 0);
    int32_t owner = session ? 0x7F : 0;
    // Added to the session value, not put in its place: both give 0xFF, placeOnScreen alone 0x80.
    if (placeOnScreen) owner += 0x80;
    QplWindow* graph = openGraphWindow(path, 1, 0, hide ? 0 : 1, owner, 0, 0);
    GraphDocument* d = documentOfGraph(graph);
    if (!d) return nullptr;
    // Together with the untitled title this detaches the window from the template file it was
    // opened from.
    d->hasFile = 0;
    char title[1024];
    nextUntitledTitle(graph, title);
    // Placing on the screen takes precedence: the graph then gets the size of the main window and
    // zoom is ignored.
    if (placeOnScreen) {
        int16_t width = 0, height = 0;
        getWindowSize(getMainWindow(), &width, &height);
        const Rect client{0, 0, width, height};
        setWindowRect(graph, &client);
    } else if (zoom && d->viewWindow) {
        zoomGraph(d->viewWindow, kWholePageZoom, 1);
    }
    const int16_t copyName = (options & templateoption::copyName) ? 1 : 0;
    DynArray list;
    initArray(&list, sizeof(Chart*));
    // The charts are taken from a copy of the list: the copy may change it.
    DynArray charts;
    initArray(&charts, sizeof(Chart*));
    collectDocumentCharts(d, &charts, 0);
    for (int32_t i = 0; i < charts.count; ++i) {
        Chart* chart = static_cast<Chart*>(getArrayPtr(&charts, i));
        applyFileOptions(chart, options);
        if (!chart->owner) chart->owner = graph;
        // A chart that does not take the selection is left out of the update; the others go on.
        if (!copyTableSelectionToChart(path, table, graph, chart, copyName)) continue;
        if (!appendArrayItem(&list, &chart)) {
            alertMessage(ids::graph::outOfMemory);
            freeArray(&list);
            freeArray(&charts);
            return nullptr;
        }
    }
    freeArray(&charts);
    if (list.count > 0) updateCharts(graph, nullptr, &list, nullptr, 0);
    freeArray(&list);
    return graph;
}

void refillTemplateCharts(TemplateRequest* request) {
    DynArray list;
    initArray(&list, sizeof(Chart*));
    for (int32_t i = 0; i < request->charts.count; ++i) {
        Chart* chart = static_cast<Chart*>(getArrayPtr(&request->charts, i));
        // The bits go in before the copy, and are only added; those the chart has from its file
        // stay.
        chart->stateFlags |= request->stateBits;
        if (!chart->owner) chart->owner = request->graph;
        if (!copyTableSelectionToChart(request->path, request->table, request->graph, chart, request->copyName))
            continue;
        if (!appendArrayItem(&list, &chart)) {
            alertMessage(ids::graph::outOfMemory);
            freeArray(&list);
            return;
        }
    }
    // One call for the whole list, so the charts are computed together; nothing is called when no
    // chart took the data.
    if (list.count > 0) updateCharts(request->graph, nullptr, &list, nullptr, 0);
    freeArray(&list);
}

// Returns 1 on every path, a cancelled dialog included. The request is released here unless it
// goes to placeTemplateCharts, which takes it over and must not be followed by another use of it.
int16_t createChartsFromTemplate(QplWindow* table) {
    TemplateRequest* request = newRequest(table);
    if (!request) return 1;
    ensureColumnRoles(table, 0);

    const char* filter = getResString(ids::analysis::templateFilter);
    const char* const filters[] = {filter ? filter : ""};
    FileRequest files;
    initFileRequest(&files);
    files.title = getResString(ids::grapheditor::styleTemplatesFilter);
    files.filterCount = 1;
    files.filterTexts = filters;
    files.acceptFile = [](const char* name, int16_t) -> int16_t { return getFileType(name) == kGraphFileType; };
    char name[1024] = "";
    if (!selectFile(&files, gTemplateFolder, sizeof gTemplateFolder, name, sizeof name)) {
        releaseTemplateRequest(request);
        return 1;
    }
    joinPath(request->path, gTemplateFolder, name);

    const ChartDialogOps* dialogs = getChartDialogOps();
    QplWindow* chosen = nullptr;
    int16_t options = gTemplateOptions;
    // A missing dialog counts as a cancel, since there would be no choice of options or target
    // window.
    if (!dialogs || !dialogs->templateOptionsDialog || !dialogs->templateOptionsDialog(&chosen, table, &options)) {
        releaseTemplateRequest(request);
        return 1;
    }
    // Stored only once the dialog is confirmed, so a cancel leaves the remembered options alone.
    gTemplateOptions = options;
    request->copyName = (options & templateoption::copyName) ? 1 : 0;
    request->stateBits = templateStateBits(options);

    // Without a chosen window the document is null and the template opens in a window of its own
    // below.
    if (GraphDocument* d = documentOfGraph(chosen)) {
        request->graph = d->frameWindow;
        placeTemplateCharts(request, 0);
        return 1;
    }
    QplWindow* graph = openGraphWindow(request->path, 1, 0, 1, 0, 0, 0);
    if (GraphDocument* d = documentOfGraph(graph)) {
        request->graph = graph;
        char title[1024];
        nextUntitledTitle(graph, title);
        d->hasFile = 0;
        if (d->viewWindow) zoomGraph(d->viewWindow, kWholePageZoom, 1);
        // From 0, because every chart of the newly opened document belongs to the template.
        collectDocumentCharts(d, &request->charts, 0);
        refillTemplateCharts(request);
    }
    releaseTemplateRequest(request);
    return 1;
}

int16_t placeTemplateCharts(TemplateRequest* request, int16_t placeNow) {
    GraphDocument* d = documentOfGraph(request->graph);
    RecordList* scratch = d ? newRecordList() : nullptr;
    if (!scratch) {
        alertMessage(ids::graph::outOfMemory);
        releaseTemplateRequest(request);
        return 0;
    }
    request->scratch = scratch;
    request->ownElements = d->elements;
    QplWindow* frame = d->frameWindow;
    frame->busy = 1;
    // From here the import, the selection and the bounds work on the scratch list, so the
    // document's own elements are neither mixed with the template's nor measured.
    d->elements = scratch;
    // The chart list is not swapped, so the imported charts are recognised by their index from
    // this count on.
    const int32_t chartsBefore = d->charts.count;
    const GraphicsImportOps* import = getGraphicsImportOps();
    const bool imported = import && import->importFileIntoGraph &&
                          import->importFileIntoGraph(request->graph, request->path, getFileType(request->path));
    if (!imported) {
        // Must precede the release, which frees the scratch list the document would otherwise
        // still point to.
        restoreOwnList(request);
        releaseTemplateRequest(request);
        frame->busy = 0;
        return 0;
    }
    fixGroupsAfterLoad(d);
    attachLoadedCharts(d, 0);
    // Selects the imported elements so that the union of selected bounds in the next step covers
    // the whole template.
    selectAll(d, 1);
    unionSelectedBounds(scratch, &request->rect, 0);
    collectDocumentCharts(d, &request->charts, chartsBefore);
    restoreOwnList(request);
    frame->busy = 0;

    if (placeNow) {
        // Its own measured corner is the target, so the template keeps the position it has in its
        // file. The request is not released on this path.
        dropTemplateAt(request, request->rect.x, request->rect.y);
        return 1;
    }
    raiseWindow(frame);
    QplWindow* view = d->viewWindow;
    releaseTemplateRequest(takeWaiting(view)); // one template per view
    gWaiting.push_back(WaitingTemplate{view, request});
    // From here the view's messages go to the placement handler until its finish step removes it
    // again.
    setOverrideHandler(view, templatePlacementHandler);
    showPlacingHint(d, ids::grapheditor::placeTemplateHint);
    updateWindowMenus(frame);
    return 1;
}

void dropTemplateAt(TemplateRequest* request, int32_t x, int32_t y) {
    GraphDocument* d = documentOfGraph(request->graph);
    if (!d || request->rect.x == -1 || request->rect.y == -1) return;
    request->ownElements = d->elements;
    d->elements = request->scratch;
    // Runs with the scratch list in place. New data can change the extent of the charts, so the
    // bounds are measured again before the corner is moved.
    refillTemplateCharts(request);
    unionSelectedBounds(request->scratch, &request->rect, 0);
    // Only the corner is replaced: bounds at (50, 80) of 400 x 300 dropped at (10, 20) become (10,
    // 20) with 400 x 300.
    request->rect.x = x;
    request->rect.y = y;
    // The own list has to be back before insertElementList, which merges the scratch elements into
    // the document.
    restoreOwnList(request);
    RecordList* scratch = request->scratch;
    request->scratch = nullptr; // the merge frees it
    if (insertElementList(request->graph, scratch, request->rect)) {
        d->modified = 1;
        invalidateChartArea(d, request->rect);
    }
    updateWindowMenus(request->graph);
}

// Frees the scratch list only if it was never merged, as dropTemplateAt sets the pointer to null
// before the merge. It does not restore the document's list; that must have happened before.
void releaseTemplateRequest(TemplateRequest* request) {
    if (!request) return;
    freeArray(&request->charts);
    if (request->scratch) freeElementList(request->scratch);
    freeMem(request);
}

int32_t templatePlacementHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = documentOfGraph(view);
    auto ownHandler = [&]() { return view->handler ? view->handler(view, msg, mp1, mp2) : 0; };
    // Ends the waiting state: the request leaves gWaiting and is freed, then the override goes.
    // refresh is false when the view is being hidden or destroyed, where hint, menus and pointer
    // are left alone.
    auto finish = [&](bool refresh) {
        releaseTemplateRequest(takeWaiting(view));
        setOverrideHandler(view, nullptr);
        if (refresh) {
            if (d) showStatusText(d, ""); // the hint no longer holds
            if (d && d->frameWindow) updateWindowMenus(d->frameWindow);
            setPointer(pointershape::arrow);
        }
    };
    switch (msg) {
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            // Only a press of button 1 places the template; releases and other buttons reach the
            // view's own handler.
            if (!d || !ev || ev->button != 1 || !ev->down) return ownHandler();
            int32_t x = 0, y = 0;
            deviceToDocPoint(d, ev->x, ev->y, &x, &y);
            // pendingTemplate leaves the request in the list, because finish takes it out and
            // releases it after the drop, whether or not the merge succeeded.
            if (TemplateRequest* request = pendingTemplate(view)) dropTemplateAt(request, x, y);
            finish(true);
            return 1;
        }
        case qplmsg::key: {
            const auto* key = reinterpret_cast<const QplKeyEvent*>(mp1);
            if (key && key->code == qplkey::esc && key->kind == qplkey::named) {
                finish(true);
                return 1;
            }
            return ownHandler();
        }
        case qplmsg::hideQuery:
        // The placement is dropped first, then the message still goes to the view's own handler.
        case qplmsg::destroy: finish(false); return ownHandler();
        case qplmsg::mouseMove:
            setPointer(kPlacingPointer);
            if (d) showPlacingHint(d, ids::grapheditor::placeTemplateHint);
            return 1;
        // Answered here with 0, so the view's own handler does not see command state queries while
        // a template waits.
        case qplmsg::commandState: return 0;
        default: return ownHandler();
    }
}

// The request stays owned by the waiting list; the pointer is valid only until takeWaiting hands
// it out for release.
TemplateRequest* pendingTemplate(QplWindow* view) {
    for (const WaitingTemplate& w : gWaiting)
        if (w.view == view) return w.request;
    return nullptr;
}
