// The context menu of chart parts.
#include "graph/editor/chartpartmenu.h"

#include "framework/windows/windowmessages.h"
#include "graph/editor/contextmenu.h"
#include "graph/editor/grouping.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/chartpartclassops.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/graphdocument.h"
#include "graphics/point.h"
#include "resources/stringids.h"

namespace {

// The marks are erased first, while the elements they belong to are still selected.
void clearSelection(GraphDocument* d) {
    drawSelectionMarks(d, 0);
    deselectAll(d);
}

constexpr bool is(int32_t id, StringId text) { return id == static_cast<int32_t>(text); }

} // namespace

// Climbs from the member to the chart part around it and gives up with 0 if that element is no
// chart part. From the menu's display on, the answer is 1 even if nothing is chosen.
int16_t showChartPartMenu(GraphDocument* d, GraphElement* member, const int32_t* pointer) {
    if (!d || !member || !pointer) return 0;
    GraphElement* partElement = outermostGroup(d, member, 1);
    const ChartPartElement* part = asChartPart(partElement);
    if (!part) return 0;
    // Copied before the menu runs, so that the links branch needs only the key and not the part.
    const int32_t chartKey = part->chartKey;
    Point at{};
    deviceToDocPoint(d, pointer[0], pointer[1], &at.x, &at.y);

    ContextMenuSpec spec{};
    clearSelection(d);
    // This selection is also what ungroupSelection works on if that entry is chosen.
    selectElement(d, outermostGroup(d, partElement, 0), 1);
    appendMenuEntry(&spec, 1, 0, ids::analysis::partLinks);
    addElementMenuEntries(d, member, &spec, 1);
    // The pointer may be on the part itself; the test keeps its entries from being added twice.
    if (member != partElement) addElementMenuEntries(d, partElement, &spec, 1);

    const int16_t index = runContextMenu(d->viewWindow, &spec, pointer[0], pointer[1], 0);
    // An index outside the main entries means that no command was picked.
    if (index < 0 || index >= spec.mainCount) return 1;
    const int32_t id = spec.main[index].id;
    if (id <= 0) return 1;
    if (is(id, ids::analysis::partUngroup) || is(id, ids::grapheditor::menuUngroup)) {
        ungroupSelection(d);
    } else if (is(id, ids::analysis::partLinks)) {
        // Recalculates only when the links dialog answers nonzero and there is a view to run the
        // command in.
        if (editPartLinks(d, chartKey) && d->viewWindow) runGraphCommand(d->viewWindow, chartcommand::recalculate);
    } else if (is(id, ids::analysis::partChart)) {
        // The chart's own settings where its kind has them, else its
        // lettering.
        QplWindow* view = d->viewWindow;
        if (view && (queryGraphCommand(view, chartcommand::settings) & cmdstate::enabled))
            runGraphCommand(view, chartcommand::settings);
        else if (view)
            runGraphCommand(view, chartcommand::lettering);
    } else if (is(id, ids::grapheditor::menuProperties)) {
        // Drops the group's selection and looks up the element again at the document position
        // taken before the menu opened.
        clearSelection(d);
        if (GraphElement* under = hitTestTopLevel(d, at.x, at.y, 1)) editElementProperties(d, under, 0);
    } else {
        clearSelection(d);
        // The member's class gets the command first. Only if it answers 0 does the chart part
        // class receive it, with the part as the element.
        if (!sendElementMessage(member->type, d, elementmsg::menuCommand, member, id))
            sendElementMessage(elementtype::chartPart, d, elementmsg::menuCommand, partElement, id);
    }
    return 1;
}
