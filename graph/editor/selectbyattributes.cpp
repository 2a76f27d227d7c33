// Matching elements against select criteria and selecting the matches.
#include "graph/editor/selectbyattributes.h"

#include <cstring>

#include "framework/base/colour.h"
#include "framework/base/dynarray.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "text/editormarkup.h"
#include "text/searchdialog.h"
#include "text/texteditor.h"

namespace {

// Ends, style and mode are compared as getLineFields unpacks them, width and colour directly; one
// difference is enough to fail.
bool sameLine(const ElementLineAttr& a, const ElementLineAttr& b) {
    const ElementLineFields fa = getLineFields(a), fb = getLineFields(b);
    return a.width == b.width && fa.startEnd == fb.startEnd && fa.finishEnd == fb.finishEnd && fa.style == fb.style &&
           fa.mode == fb.mode && isSameColour(a.colour, b.colour);
}

// The match is exact on all these fields, so two fills that differ just in spacing do not match.
bool sameFill(const ElementFillAttr& a, const ElementFillAttr& b) {
    return a.kind == b.kind && a.style == b.style && a.spacing == b.spacing && a.angle == b.angle &&
           a.hatchA == b.hatchA && a.hatchB == b.hatchB && a.hatchC == b.hatchC && a.hatchD == b.hatchD &&
           isSameColour(a.colour, b.colour) && isSameColour(a.background, b.background);
}

// Each bit in state adds a demand, and a state of 0 lets any element pass. selectedUnlocked also
// accepts members of a selected group but refuses locked elements, so combining it with locked
// matches nothing.
bool stateMatches(const GraphElement& e, int16_t state) {
    if ((state & selectstate::selectedUnlocked) &&
        (!(e.flags & (elementflag::selected | elementflag::memberSelected)) || (e.flags & elementflag::locked)))
        return false;
    if ((state & selectstate::locked) && !(e.flags & elementflag::locked)) return false;
    if ((state & selectstate::notPrinted) && !(e.flags & elementflag::notPrinted)) return false;
    if ((state & selectstate::hidden) && !(e.flags & elementflag::hidden)) return false;
    return true;
}

// The run formats of a text reduced to the text attributes; false when the
// element has no text engine.
bool textFormatsOf(GraphElement* e, DynArray* formats) {
    TextEditor editor;
    if (!getElementProperty(e, 15, &editor)) return false;
    return collectRangeFormats(formats, &editor, 0) != 0;
}

// Owns the array for one scope, so the early returns of the callers release it too.
struct Formats {
    DynArray list{};
    Formats() { initArray(&list, sizeof(TextFormat)); }
    ~Formats() { freeArray(&list); }
    const TextFormat& at(int32_t i) const { return *static_cast<const TextFormat*>(getArrayItem(&list, i)); }
};

// In colour-only mode the colour alone decides and the mask is ignored. Otherwise just the parts
// named in changeMask are compared, so an empty mask accepts any run.
bool textFormatMatches(const TextFormat& f, const SelectCriteria& c) {
    if (c.criteria & selectcriterion::colourOnly) return isSameColour(f.colour, c.colour);
    const int16_t mask = c.text.changeMask;
    // The low 16 bits of the run's font are what is compared: 0x20005 counts as font 5.
    if ((mask & textmask::font) && int16_t(f.font & 0xFFFF) != c.text.fontId) return false;
    if ((mask & textmask::size) && f.size != c.text.size) return false;
    // The run keeps this style as bit 0 of charFlags, while the criteria use the value 8; it is
    // translated before comparing.
    const int16_t style = (f.charFlags & 1) ? 8 : 0;
    if ((mask & textmask::format) && style != c.text.fontStyle) return false;
    if ((mask & textmask::colour) && !isSameColour(f.colour, c.text.colour)) return false;
    return true;
}

// One run in the colour is enough. The first call passes no buffer and just asks whether the
// element has text attributes; the formats are collected after a yes.
bool anyTextColour(GraphElement* e, const ColourRecord& colour) {
    Formats formats;
    if (!getElementProperty(e, propertycode::textAttr, nullptr) || !textFormatsOf(e, &formats.list)) return false;
    for (int32_t i = 0; i < formats.list.count; ++i)
        if (isSameColour(formats.at(i).colour, colour)) return true;
    return false;
}

} // namespace

// The requested tests are joined by "and", and the first one that fails returns 0. The state comes
// first, before any property is fetched.
int16_t matchesCriteria(GraphElement* e, const SelectCriteria& c) {
    if (!e || !stateMatches(*e, c.state)) return 0;
    const bool colourOnly = (c.criteria & selectcriterion::colourOnly) != 0;
    ElementLineAttr line{};
    // Line and fill are fetched even when their bits are not set, because the colour-only test
    // further down looks at both.
    const bool hasLine = getElementProperty(e, propertycode::line, &line) != 0;
    ElementFillAttr fill{};
    const bool hasFill = getElementProperty(e, propertycode::fill, &fill) != 0;
    if (c.criteria & selectcriterion::line) {
        if (!hasLine) return 0;
        if (colourOnly ? !isSameColour(line.colour, c.colour) : !sameLine(line, c.line)) return 0;
    }
    if (c.criteria & selectcriterion::fill) {
        if (!hasFill) return 0;
        // In colour-only mode either of the fill's two colours may match; otherwise the whole fill
        // has to agree.
        if (colourOnly ? !isSameColour(fill.colour, c.colour) && !isSameColour(fill.background, c.colour)
                       : !sameFill(fill, c.fill))
            return 0;
    }
    // Nothing to compare a marker with: the test fails.
    if (c.criteria & selectcriterion::marker) return 0;
    if (c.criteria & selectcriterion::text) {
        Formats formats;
        if (!getElementProperty(e, propertycode::textAttr, nullptr) || !textFormatsOf(e, &formats.list)) return 0;
        bool any = false;
        // One matching run is enough, and a text without runs fails.
        for (int32_t i = 0; i < formats.list.count && !any; ++i) any = textFormatMatches(formats.at(i), c);
        if (!any) return 0;
    }
    // textsOnly covers two bits, and either of them switches this test on.
    if ((c.criteria & selectcriterion::textsOnly) && !getElementProperty(e, propertycode::firstTextQuery, nullptr))
        return 0;
    // Comes on top of the tests above. With colourOnly alone, a match in line, fill or text will
    // do. With the line bit set as well, the line itself must have the colour, and this test then
    // passes too.
    if (colourOnly) {
        const bool found =
            (hasLine && isSameColour(line.colour, c.colour)) ||
            (hasFill && (isSameColour(fill.colour, c.colour) || isSameColour(fill.background, c.colour))) ||
            anyTextColour(e, c.colour);
        if (!found) return 0;
    }
    if (c.criteria & selectcriterion::name) {
        // An element without a name fails even when the criteria's name is empty.
        if (e->nameLength <= 0) return 0;
        char name[257] = {};
        if (!getElementProperty(e, propertycode::name, name)) return 0;
        // The buffer is as long as the name in the criteria. The whole name has to agree, and case
        // counts.
        if (std::strncmp(name, c.name, sizeof name) != 0) return 0;
    }
    const ElementClass* row = getElementClass(e->type);
    if ((c.criteria & selectcriterion::groupsOnly) && !isGroupType(e->type)) return 0;
    // An element type without a class row counts as unable to do any of these.
    if ((c.criteria & selectcriterion::canTransform) && !(row && row->transform)) return 0;
    if ((c.criteria & selectcriterion::canMove) && !(row && row->move)) return 0;
    if ((c.criteria & selectcriterion::canRotate) && !(row && row->rotate)) return 0;
    return 1;
}

int32_t selectMatching(GraphDocument* d, const SelectCriteria& c, int16_t drawHandles) {
    if (!d) return 0;
    const int32_t n = countRecords(d->elements, 1);
    int32_t selected = 0;
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || !matchesCriteria(e, c)) continue;
        // A match inside a chart selects the chart. Further matching members then find it selected
        // already, so three matches in one chart add 1 to the result.
        GraphElement* top = outermostGroup(d, e, 0);
        GraphElement* target = top && top->type == elementtype::chartPart ? top : e;
        if (target->flags & elementflag::selected) continue;
        // selectElement draws the handles as well; setElementSelected changes just the flags and
        // the count.
        if (drawHandles)
            selectElement(d, target, 1);
        else
            setElementSelected(d, target, 1);
        ++selected;
    }
    return selected;
}

// The element is put into editing, then finds and dialog answers alternate until a find fails, the
// position becomes -1 or the dialog ends the loop.
int32_t searchInMatching(GraphDocument* d, GraphElement* e, const SelectCriteria& criteria, SearchRequest* r) {
    if (!e || !r || !matchesCriteria(e, criteria)) return -2;
    if (!getElementProperty(e, textproperty::startEditing, d)) return 0;
    // A stop left over from an earlier search would otherwise end this one after its first
    // occurrence.
    r->flags &= static_cast<uint16_t>(~searchflag::stop);
    r->position = -2;
    int32_t count = 0;
    while (getElementProperty(e, textproperty::find, r) && r->position != -1) {
        // Counted before the dialog runs, so the result includes the occurrence on show when the
        // user stops.
        ++count;
        if (!runSearchDialog(r)) break;
        if (r->flags & searchflag::stop) {
            r->flags &= static_cast<uint16_t>(~searchflag::stop);
            return count;
        }
        // The replacement is made before the next find, which thus works on the changed text.
        if ((r->flags & (searchflag::replace | searchflag::replaceAll)) &&
            !getElementProperty(e, textproperty::replace, r))
            return 0;
    }
    if (r->flags & searchflag::stop) {
        r->flags &= static_cast<uint16_t>(~searchflag::stop);
        return count;
    }
    // Reached when the finds run out or the dialog returns 0 without the stop flag.
    if (!getElementProperty(e, textproperty::endEditing, d)) return 0;
    return count;
}
