// Cut, copy and paste of graph elements through the internal clipboard, and
// the owner callback of the system clipboard.
#include "graph/editor/graphclipboard.h"

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/pointers.h"
#include "graph/editor/arrange.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/deletion.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/internalclipboard.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/selection.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/file/graphclipboard.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// Global: the table of the modules above (see setGraphClipboardOps).
const GraphClipboardOps* clipboardOps = nullptr;

// Copies into the document: relinked group numbers, the selection counted,
// group kinds and chart parts kept as they are.
constexpr int16_t kPasteFlags = transferflag::relink | 0x04 | 0x08;
constexpr int32_t kInsertRecordSize = static_cast<int32_t>(sizeof(ElementSelectionCopies));
// Above this many elements the user is asked before the clipboard goes.
constexpr int32_t kLargeClipboard = 500;

// Fits renderGraphClipboardRequest to the owner callback's signature. The argument is taken as a
// format name, and the document is null because the renderer does not use it.
int32_t clipboardRenderer(int16_t reason, void* argument) {
    return renderGraphClipboardRequest(reason, static_cast<const char*>(argument), nullptr);
}

// Gives up both clipboards after a failed copy.
int16_t abandonCopy() {
    // The 0 answered below lets copySelection return this call directly as its own failure.
    emptyInternalClipboard();
    setClipboardOwner(nullptr, 0);
    return 0;
}

// The charts with selected parts that go along. When some are not selected
// whole, the user selects their parts (false when that fails) or drops them.
bool chooseChartsToCopy(GraphDocument* d, DynArray* charts, int16_t cut) {
    if (!collectMarkedCharts(d, charts)) return false;
    if (charts->count == 0 || areChartsFullySelected(d, charts)) return true;
    const StringId question = cut ? ids::grapheditor::cutWholeCharts : ids::grapheditor::duplicateWholeCharts;
    // Answer 0 goes on to select the charts' parts. Any other answer empties the list, so the
    // selected elements are still copied but no chart goes with them. The list's storage stays
    // with copySelection, which frees it.
    if (askMessage(question) != 0) {
        charts->count = 0;
        return true;
    }
    drawSelectionMarks(d, 0);
    const bool selected = selectChartParts(d, charts) != 0;
    drawSelectionMarks(d, 0);
    return selected;
}

// Without a copyChartAside callback this succeeds with no chart copied, and the elements go alone.
// On failure the copies already appended stay in clipboardCharts, and copySelection gives up the
// clipboard.
bool copyChartsAside(const DynArray* charts) {
    if (!clipboardOps || !clipboardOps->copyChartAside) return true;
    for (int32_t i = 0; i < charts->count; ++i) {
        Chart* copy = clipboardOps->copyChartAside(*static_cast<Chart* const*>(getArrayItem(charts, i)));
        if (!copy || !appendArrayItem(&clipboardCharts, &copy)) {
            if (copy) freeFileChart(copy);
            return false;
        }
    }
    return true;
}

// Takes over the storage of newCharts on every path, so the caller must not free it afterwards.
// When the snapshot fails, the pasted elements stay in the document without an undo step.
void recordPaste(GraphDocument* d, DynArray* newCharts) {
    ElementSelectionCopies s{};
    s.selection.selectionRef = -1;
    if (!snapshotSelection(d, &s.selection, nullptr)) {
        freeArray(newCharts);
        return;
    }
    if (newCharts->count > 0) {
        s.charts = static_cast<DynArray*>(allocMem(sizeof(DynArray)));
        // Copying the struct hands the item storage to the heap copy; from here on only s.charts
        // may free it. That is why newCharts is freed below just when s.charts is null.
        if (s.charts) *s.charts = *newCharts;
    }
    if (!s.charts) freeArray(newCharts);
    // Once recorded, the chart list belongs to the undo step. It is released here only when the
    // step was refused.
    if (!recordUndo(d, &s, kInsertRecordSize, undoElementInsertion, 0, ids::grapheditor::undoPaste) && s.charts) {
        freeArray(s.charts);
        freeMem(s.charts);
    }
}

} // namespace

// Only the pointer is kept, so the table must live as long as it is set. With null, the callbacks
// are skipped.
void setGraphClipboardOps(const GraphClipboardOps* ops) { clipboardOps = ops; }

const GraphClipboardOps* getGraphClipboardOps() { return clipboardOps; }

ClipboardRendering getClipboardRendering() {
    ClipboardRendering r;
    if (clipboardOps && clipboardOps->getRendering) clipboardOps->getRendering(&r);
    return r;
}

TemplateReplaceParams& templateReplaceParams() {
    // Global: kept for the program's run, as the dialog left them.
    static TemplateReplaceParams params;
    return params;
}

int16_t copySelection(GraphDocument* d, int16_t cut) {
    if (!clipboardElements && !initInternalClipboard()) return 0;
    if (!getClipboardFormat(kGraphClipboardFormat)) addClipboardFormat(kGraphClipboardFormat);
    const ClipboardRendering rendering = getClipboardRendering();
    const int16_t mask =
        int16_t((rendering.renderMetafile ? kAnnounceMetafile : 0) | (rendering.renderBitmap ? kAnnounceBitmap : 0));
    // Taking the clipboard tells its previous owner, this one too, which
    // then lets go of what it held.
    setClipboardOwner(clipboardRenderer, mask);
    offerClipboardFormat(kGraphClipboardFormat);
    // Must come before copyChartsAside, which appends to clipboardCharts; old charts would
    // otherwise mix with the new ones.
    emptyInternalClipboard();

    DynArray charts{};
    initArrayStep(&charts, sizeof(void*), 4);
    if (!chooseChartsToCopy(d, &charts, cut)) {
        freeArray(&charts);
        return abandonCopy();
    }
    bool ok = copyChartsAside(&charts);
    // Frees just the list of pointers. The document's charts are untouched, and their copies are
    // in clipboardCharts.
    freeArray(&charts);
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t p = 1; p <= n && ok; ++p) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, p));
        // Members selected through their group count too, so a group is copied together with its
        // contents.
        if (!e || isRecordDeleted(e) || !(e->flags & (elementflag::selected | elementflag::memberSelected))) continue;
        // Without the move flag the source records stay where they are, so the positions up to n
        // remain valid during the loop.
        ok = transferElement(d, d->elements, clipboardElements, p, 0, -1) != nullptr;
    }
    if (!ok) {
        showMessage(ids::graph::outOfMemory, 1);
        return abandonCopy();
    }
    // Deleting waits until everything has been copied, so a failed cut removes no elements.
    if (cut) deleteSelection(d);
    d->modified = 1;
    return 1;
}

int16_t pasteInternalClipboard(GraphDocument* d) {
    DynArray newCharts{};
    initArrayStep(&newCharts, sizeof(void*), 4);
    // A failure here is reported but does not set ok to false, so the elements are still pasted.
    if (clipboardCharts.count > 0 && !cloneCharts(d, &clipboardCharts, &newCharts))
        showMessage(ids::graph::outOfMemory, 1);
    bool ok = true;
    const int32_t n = countClipboardElements();
    for (int32_t p = 1; p <= n && ok; ++p) {
        if (!getRecord(clipboardElements, p)) continue;
        // The clipboard keeps its records, as kPasteFlags has no move flag, and the same content
        // can be pasted again.
        ok = transferElement(d, clipboardElements, d->elements, p, kPasteFlags, -1) != nullptr;
    }
    if (!ok) showMessage(ids::graph::outOfMemory, 1);
    d->modified = 1;
    // Relinked elements arrive with negated group numbers that this call resolves. It also runs
    // after a failed transfer, because the elements that did get in stay in the document.
    fixGroupsAfterLoad(d);
    attachLoadedCharts(d, 1);
    if (!ok) {
        freeArray(&newCharts);
        // No undo step describes a partial paste, so the undo list is given up.
        abandonUndo(d, 0);
        return 0;
    }
    recordPaste(d, &newCharts);
    return 1;
}

int16_t pasteElements(GraphDocument* d, const Point* point) {
    setPointer(pointershape::wait);
    drawSelectionMarks(d, 0);
    // Leaves the pasted elements as the only selection, on which the bounds, the move and the undo
    // snapshot below depend.
    deselectAll(d);
    const int16_t pasted = pasteInternalClipboard(d);
    Rect b{0, 0, 0, 0};
    if (unionSelectedBounds(d->elements, &b, 0) > 0) {
        // Only x and y of the target change, so transformSelection moves the set without scaling
        // it.
        Rect t = b;
        if (point) {
            t.x = point->x;
            t.y = point->y;
            transformSelection(d, b, &t, 0);
        } else {
            Rect page{};
            getPrintAreaUnits(d, &page);
            // Only a set that fits is pulled inside; a larger one stays
            // where it was copied.
            if (t.w < page.w && t.h < page.h) {
                // As the set is smaller than the page, it can cross only one edge per direction,
                // and the second test never overrides the first. On a page from 0 to 1000, a set
                // at 950 of width 100 gets dx = 0 + 1000 - 950 - 100 = -50 and ends at the edge.
                int32_t dx = 0, dy = 0;
                if (t.x < page.x) dx = page.x - t.x;
                if (t.x + t.w > page.x + page.w) dx = page.x + page.w - t.x - t.w;
                if (t.y < page.y) dy = page.y - t.y;
                if (t.y + t.h > page.y + page.h) dy = page.y + page.h - t.y - t.h;
                if (dx != 0 || dy != 0) {
                    t.x += dx;
                    t.y += dy;
                    transformSelection(d, b, &t, 0);
                }
            }
        }
        Rect area{0, 0, 0, 0};
        // Measured again after the move, so that the area redrawn is where the elements now lie.
        unionSelectedBounds(d->elements, &area, 1);
        invalidateDocRect(d, area);
    }
    setPointer(pointershape::arrow);
    d->modified = 1;
    return pasted;
}

int16_t renderGraphClipboardRequest(int16_t request, const char* name, GraphDocument*) {
    switch (request) {
        case cliprequest::release: emptyInternalClipboard(); return 1;
        case cliprequest::render:
        // Only a render request names a format; renderAll passes null instead.
        case cliprequest::renderAll: return renderClipboardFormats(request == cliprequest::render ? name : nullptr);
        case cliprequest::closing:
            // At 500 elements or fewer the content stays without a question; from 501 on, answer 1
            // gives it up. The request is answered with 1 in either case.
            if (countClipboardElements() > kLargeClipboard && showMessage(ids::graph::keepClipboardBlock, 0) == 1) {
                emptyInternalClipboard();
                setClipboardOwner(nullptr, 0);
            }
            return 1;
        default: return 0;
    }
}
