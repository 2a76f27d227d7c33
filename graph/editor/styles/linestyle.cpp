// The line style command and its undo step.
#include "graph/editor/styles/linestyle.h"

#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/styles/stylechange.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// LineStyleRecord does not carry these bits, so packLineRecord has to take them from a packed
// line.
constexpr uint16_t kKeptBits = 0xE000; // bits 13-15

GraphElement* elementAt(GraphDocument* d, int32_t position) {
    return static_cast<GraphElement*>(getRecord(d->elements, position));
}

int16_t takesLine(GraphDocument*, GraphElement* e) {
    return isSelectedUnlocked(*e) && getElementProperty(e, propertycode::line, nullptr) ? 1 : 0;
}

void saveLine(GraphElement* e, const void*, void* saved) { getElementProperty(e, propertycode::line, saved); }

// Starts from the element's present line, so whatever the branches below leave alone survives in
// what is written back.
void giveLine(GraphDocument* d, GraphElement* e, const void* values, const void* saved, int16_t colourAllowed) {
    ElementLineAttr line{};
    if (!getElementProperty(e, propertycode::line, &line)) return;
    // Restoring puts back the whole saved line, colour and mode included, whatever the forward
    // step changed.
    if (saved) {
        line = *static_cast<const ElementLineAttr*>(saved);
    } else {
        const auto& chosen = *static_cast<const ElementLineAttr*>(values);
        line.width = chosen.width;
        if (e->type != elementtype::marker) {
            // Style and ends; the mode unless the element keeps its own.
            uint16_t keep = static_cast<uint16_t>(
                line.packed & ~(linebits::startStyleMask | linebits::endStyleMask | linebits::lineTypeMask));
            uint16_t take = static_cast<uint16_t>(
                chosen.packed & (linebits::startStyleMask | linebits::endStyleMask | linebits::lineTypeMask));
            // Both masks must change together: the mode bits leave `keep` and enter `take`. Were
            // they left in `keep`, old bits 01 and new bits 00 would combine to 01 and the new
            // mode would be lost.
            if (linebits::lineMode(line.packed) != linemode::kept) {
                keep &= static_cast<uint16_t>(~linebits::lineModeMask);
                take |= static_cast<uint16_t>(chosen.packed & linebits::lineModeMask);
            }
            line.packed = static_cast<uint16_t>(keep | take);
            if (colourAllowed) line.colour = chosen.colour;
        }
    }
    // As with fills, the bounds belong to the returned element.
    if (GraphElement* changed = setElementProperty(d, e, propertycode::line, &line)) computeElementBounds(d, changed);
}

constexpr StyleChangeKind kLineChange{
    .takes = takesLine,
    .savedSize = sizeof(ElementLineAttr),
    .save = saveLine,
    .give = giveLine,
    .applyNew = applyNewLineStyle,
    .restoreOld = restoreOldLineStyle,
    .menuText = ids::grapheditor::undoLineStyle,
};

} // namespace

int16_t applyNewLineStyle(QplWindow* view, void* data, int16_t type) { return runStyleChange(view, data, type, false); }
int16_t restoreOldLineStyle(QplWindow* view, void* data, int16_t type) {
    return runStyleChange(view, data, type, true);
}

// The mode shrinks to a yes or no here: a kept mode gives noLine 0, which packLineRecord turns
// into drawn. secondButton stays 0 for the caller to set.
LineStyleRecord lineRecordOf(const ElementLineAttr& line) {
    const ElementLineFields f = getLineFields(line);
    LineStyleRecord r{};
    r.colour = line.colour;
    r.width = line.width;
    r.style = f.style;
    r.startEnd = f.startEnd;
    r.finishEnd = f.finishEnd;
    r.noLine = f.mode == linemode::none ? 1 : 0;
    return r;
}

// The record marks an end that cannot be chosen with a negative value, which has no packed form
// and becomes 0.
ElementLineAttr packLineRecord(const LineStyleRecord& r, const ElementLineAttr& kept) {
    ElementLineAttr line{};
    line.colour = r.colour;
    line.width = r.width;
    line.packed =
        static_cast<uint16_t>(linebits::pack(r.startEnd < 0 ? 0 : r.startEnd, r.finishEnd < 0 ? 0 : r.finishEnd,
                                             r.style, r.noLine ? linemode::none : linemode::drawn) |
                              (kept.packed & kKeptBits));
    return line;
}

// Starts from the default and overwrites it with each match until a drawn line stops the loop.
// Selected lines with modes none, drawn, drawn give the second; none, none give the last.
int16_t readSelectionLine(GraphDocument* d, ElementLineAttr* line) {
    *line = d->defaultLine;
    int16_t found = 0;
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(d, i);
        ElementLineAttr l{};
        if (!e || !isSelectedUnlocked(*e) || !getElementProperty(e, propertycode::line, &l)) continue;
        *line = l;
        found = 1;
        if (linebits::lineMode(l.packed) == linemode::drawn) break;
    }
    return found;
}

int16_t applySelectionLineStyle(GraphDocument* d, const ElementLineAttr& line, int16_t colourAllowed) {
    return applyStyleChange(d, kLineChange, &line, sizeof line, colourAllowed);
}

// Walks all records but skips those already selected, so an existing selection is extended, not
// replaced.
int32_t selectElementsByLineStyle(GraphDocument* d, const LineStyleRecord& chosen) {
    setPointer(pointershape::wait);
    if (d->viewWindow) setVisibleArea(d, d->viewWindow->view);
    int32_t selected = 0;
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(d, i);
        ElementLineAttr l{};
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::selected) ||
            !getElementProperty(e, propertycode::line, &l))
            continue;
        const ElementLineFields f = getLineFields(l);
        // Colour and ends are not compared, so lines that differ only in these are selected too.
        if (f.mode != linemode::drawn || l.width != chosen.width || f.style != chosen.style) continue;
        // An element outside any group stands for itself.
        GraphElement* top = outermostGroup(d, e, 0);
        if (!top) top = e;
        // Several matching lines can share one group. Once that group carries the selected flag it
        // is passed over, so three matches in one group and one loose line count as 2.
        if (top->flags & elementflag::selected) continue;
        selectElement(d, top, 1);
        ++selected;
    }
    setPointer(pointershape::arrow);
    return selected;
}

int16_t editSelectionLineStyle(GraphDocument* d) {
    ElementLineAttr current{};
    const int16_t found = readSelectionLine(d, &current);
    LineStyleRecord record = lineRecordOf(current);
    // On the way in, 1 enables the dialog's second button; on return the field tells whether that
    // button closed the dialog.
    record.secondButton = 1;
    int16_t colourAllowed = 1;
    int16_t model = d->colourModel;
    if (!editLineStyle(&model, d->unit, &record, &colourAllowed, 1)) return 0;
    d->colourModel = model;
    // Selecting by line leaves the default line and the preferences alone; only the colour model
    // has been stored by now.
    if (record.secondButton == 1) {
        selectElementsByLineStyle(d, record);
        return 1;
    }
    // `current` is passed as the kept line so that its bits 13-15 survive the trip through the
    // record.
    const ElementLineAttr line = packLineRecord(record, current);
    d->defaultLine = line;
    graphPreferences().defaultLine = line;
    if (found) {
        setPointer(pointershape::wait);
        applySelectionLineStyle(d, line, colourAllowed);
        setPointer(pointershape::arrow);
    }
    return 1;
}

void editSelectionLineStyleCommand(QplWindow* view) {
    if (GraphDocument* d = graphDocumentOf(view)) editSelectionLineStyle(d);
}
