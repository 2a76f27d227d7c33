// Keys of the graph view.
#include "graph/editor/graphkeys.h"

#include <cctype>

#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/arrange.h"
#include "graph/editor/contextmenu.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/graphdocument.h"

namespace {

// Graph commands the clipboard keys run.
constexpr int16_t kCutCommand = 54;
constexpr int16_t kCopyCommand = 55;
constexpr int16_t kPasteCommand = 56;

// Compares with the whole mask, so if the mask has several bits, all of them must be set.
bool withShift(int16_t shift) { return (shift & qplshift::shift) == qplshift::shift; }
bool withCtrl(int16_t shift) { return (shift & qplshift::ctrl) == qplshift::ctrl; }
bool isPlainPointer(const GraphDocument* d) { return d->tool == graphtool::pointer && d->subTool == -1; }

// A temporary switch remembers the tool it leaves, unless that is the plain
// pointer.
void switchTool(QplWindow* view, GraphDocument* d, int16_t tool, int16_t subTool) {
    // tool and subTool are copies, so the space key can pass the saved pair while it is
    // overwritten here. From line with subtool 0, z saves that pair and goes to zoom; space then
    // returns to the line and saves zoom, so pressing it again swaps back.
    if (!isPlainPointer(d)) {
        d->savedTool = d->tool;
        d->savedSubTool = d->subTool;
    }
    // Tool 0 presses the pointer's button, while selectTool still receives the 0.
    pressToolButton(d, tool == 0 ? graphtool::pointer : tool);
    selectTool(view, tool, subTool);
    // Asked after selectTool, so that the shape fits the tool now in the document.
    setPointer(toolPointerShape(d));
}

int32_t characterKey(QplWindow* view, GraphDocument* d, char c) {
    if (c == '+') {
        zoomGraph(view, zoomkind::larger, 1);
        return 1;
    }
    if (c == '-') {
        zoomGraph(view, zoomkind::smaller, 1);
        return 1;
    }
    if (c == ' ') {
        switchTool(view, d, d->savedTool, d->savedSubTool);
        return 1;
    }
    int16_t subTool = -1;
    const int16_t tool = toolOfLetter(c, &subTool);
    // A letter outside the table gives tool 0 and switches nothing, yet the key still counts as
    // handled.
    if (tool) switchTool(view, d, tool, subTool);
    return 1;
}

void arrowKey(GraphDocument* d, int16_t code, int16_t shift) {
    // Used only for stepping through elements with Ctrl: left and down go back, right and up go
    // forward. Moves take their signs from the switch below.
    const int16_t direction = code == qplkey::left || code == qplkey::down ? -1 : 1;
    if (withCtrl(shift)) {
        selectNeighbour(d, withShift(shift) ? 2 : 0, direction);
        d->nudging = 0;
        return;
    }
    int32_t step = 0;
    int16_t fromStart = 0;
    getSnapGrid(d, &step, &fromStart);
    // With a snap grid the step is one grid step, or five with Shift: 100 becomes 500. Without one
    // it is the length viewLength gives for 1, or ten times that with Shift.
    if (step > 0) {
        if (withShift(shift)) step *= 5;
    } else {
        step = viewLength(d, 1);
        if (withShift(shift)) step *= 10;
    }
    int32_t dx = 0, dy = 0;
    switch (code) {
        case qplkey::left: dx = -step; break;
        // y grows downwards, so down adds to it and up, the default case, subtracts.
        case qplkey::down: dy = step; break;
        case qplkey::right: dx = step; break;
        default: dy = -step; break;
    }
    nudgeSelection(d, dx, dy);
    // Set after the move, so nudgeSelection still sees the value the previous key left. Ctrl with
    // an arrow, an undo step and named keys not handled here set it back to 0.
    d->nudging = 1;
}

int32_t namedKey(QplWindow* view, GraphDocument* d, const QplKeyEvent& k) {
    const QplKeyEvent* key = &k;
    switch (key->code) {
        case qplkey::esc:
            if (isPlainPointer(d)) {
                // The marks are dealt with while the selection still exists; deselectAll then
                // empties it.
                drawSelectionMarks(d, 0);
                deselectAll(d);
            } else {
                // Esc saves the tool before going to the pointer, so the space key brings it back.
                d->savedTool = d->tool;
                d->savedSubTool = d->subTool;
                selectPointerTool(view);
            }
            return 1;
        case qplkey::f1: {
            // This overload takes the document and answers 0 for a tool without a panel; the
            // view's own panel then stands in.
            const int16_t panel = toolHelpPanel(d);
            showHelpPanel(panel ? panel : view->helpPanel);
            return 1;
        }
        case qplkey::left:
        case qplkey::down:
        case qplkey::right:
        case qplkey::up: arrowKey(d, key->code, key->shift); return 1;
        case qplkey::insert:
            // The comma drops the command's own answer: once the command has been started, the key
            // counts as handled.
            if (withShift(key->shift) && canPasteFromClipboard()) return runGraphCommand(view, kPasteCommand), 1;
            if (withCtrl(key->shift) && d->selectedCount > 0) return runGraphCommand(view, kCopyCommand), 1;
            break;
        case qplkey::del:
            // Del without Shift, or with nothing selected, is not taken here: it ends nudging and
            // answers 0.
            if (withShift(key->shift) && d->selectedCount > 0) return runGraphCommand(view, kCutCommand), 1;
            break;
        default: break;
    }
    d->nudging = 0;
    return 0;
}

} // namespace

int16_t toolOfLetter(char c, int16_t* subTool) {
    struct Row {
        char letter;
        int16_t tool, subTool;
    };
    static constexpr Row kLetters[] = {
        {'z', graphtool::zoom, -1},   {'b', graphtool::rectangle, -1}, {'q', graphtool::rectangle, 0},
        {'c', graphtool::arc, 0},     {'a', graphtool::arc, 2},        {'l', graphtool::line, -1},
        {'v', graphtool::line, 0},    {'h', graphtool::line, 1},       {'p', graphtool::polyline, -1},
        {'t', graphtool::text, -1},   {'e', graphtool::pipette, -1},   {'f', graphtool::pipette, 0},
        {'r', graphtool::rotate, -1},
    };
    // The cast is needed because tolower is undefined for negative values, which a char above 127
    // can have.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // subTool is written only on a match, so the caller sets its own default first. B becomes b
    // and gives the rectangle with subtool -1.
    for (const Row& row : kLetters)
        if (row.letter == lower) {
            *subTool = row.subTool;
            return row.tool;
        }
    return 0;
}

int32_t graphKeyEvent(QplWindow* view, const QplKeyEvent* key) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !key) return 0;
    // Windows without palettes or menu keep their tool; tracking handlers
    // installed over the view still see the keys first.
    if (d->windowFlags & graphflag::bareWindow) return 0;
    // Tested before the kind, so an escape in whatever form isEscapeKey accepts becomes the named
    // key and never reaches characterKey. The shift state is kept.
    if (isEscapeKey(key)) return namedKey(view, d, QplKeyEvent{qplkey::esc, qplkey::named, key->shift, 0});
    if (key->kind == qplkey::character) {
        // Ctrl and Alt characters belong to the menus' accelerators.
        if (key->shift & (qplshift::ctrl | qplshift::alt)) return 0;
        return characterKey(view, d, static_cast<char>(key->code));
    }
    if (key->kind == qplkey::named) return namedKey(view, d, *key);
    // A key of another kind is refused, but it still ends a run of nudges.
    d->nudging = 0;
    return 0;
}
