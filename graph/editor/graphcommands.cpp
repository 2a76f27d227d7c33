// The graph window's command table: for every menu command of the window
// the operation that runs it and the rule that enables it. A command whose
// operation belongs to a subsystem not built yet keeps its row with an empty
// operation: it stays in the menu, disabled, until that subsystem fills it.
#include <algorithm>
#include <cstring>

#include "framework/base/dynarray.h"
#include "framework/files/filetype.h"
#include "framework/windows/canvas.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "graph/editor/aligndialog.h"
#include "graph/editor/alignment.h"
#include "graph/editor/arrange.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/clipboardpaste.h"
#include "graph/editor/colourmodeldialog.h"
#include "graph/editor/contextmenu.h"
#include "graph/editor/deletion.h"
#include "graph/editor/documentinfodialog.h"
#include "graph/editor/drawingorder.h"
#include "graph/editor/graphclipboard.h"
#include "graph/editor/graphcommandops.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/pathedits.h"
#include "graph/editor/polylineconversion.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/multicopydialog.h"
#include "graph/editor/multiplecopies.h"
#include "graph/editor/griddialog.h"
#include "graph/editor/grouping.h"
#include "graph/editor/nametable.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/pastespecial.h"
#include "graph/editor/positionsize.h"
#include "graph/editor/rotation.h"
#include "graph/editor/rotationdialog.h"
#include "graph/editor/selection.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/zoomdialog.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/file/graphclipboard.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"

namespace {

// When a command is enabled.
enum class Rule : uint8_t {
    // The rules are answered in ruleAnswer, and the chart rules there fall through to
    // enabledByCharts. A rule handled in neither function comes out as disabled.
    always,
    hasFile,
    anyChart,
    canUndo,
    canRedo,
    selection,
    paste,
    pasteSpecial,
    templateOnSelection,
    // This rule and the next two never disable their command by themselves; they answer the check
    // mark of a view setting as well as the enabled state.
    rulers,
    bitmaps,
    lockedElements,
    dissolvable,
    // Needs a selection and also d->tool == 1, so the same selection gives a disabled command
    // while another tool is active.
    selectionWithPointer,
    exactlyTwo,
    mergeable,
    noChartOfKinds,    // 139-142, 145-147, 149, 150
    allCharts5,        // 143
    allCharts7,        // 148
    allCharts13,       // 151
    // True for a single chart in the document, but also when several charts are marked, because
    // chartCommandCheck sets its `one` answer for any marked set.
    oneChart,          // 153, 156
    chartOptions,      // 154
    noChartOfKind5,    // 155, 158, 165
    graphDocumentFile, // 161
};

// The operation of a command: 1 handled.
using CommandRun = int32_t (*)(QplWindow* view, GraphDocument* document);

// The operation of a command that passes the command on: its result.
using NumberedRun = int32_t (*)(QplWindow* view, GraphDocument* document, int16_t command);

// One row of the table. A row fills `run` or `numbered`, and runGraphCommand takes `numbered`
// first when it is there. `offered` is asked anew at each use, so a row can become available after
// the table has been built into the program.
struct GraphCommand {
    int16_t command;
    Rule rule;
    CommandRun run = nullptr;                   // or numbered; neither: the operation is still to come
    bool (*offered)(int16_t command) = nullptr; // empty: the operation is always there
    NumberedRun numbered = nullptr;
};

// A row without any operation is never offered, whatever `offered` would say. That makes the undo
// and redo rows answer false here, which is why queryGraphCommand treats those two commands apart.
bool isOffered(const GraphCommand& c) {
    if (!c.run && !c.numbered) return false;
    return !c.offered || c.offered(c.command);
}

// Destroys the document's frame window, not the view the command came from. runGraphCommand uses
// neither view nor document after an operation returns; keep it so, since this one takes the
// window away.
int32_t closeWindow(QplWindow*, GraphDocument* d) {
    destroyWindow(d->frameWindow);
    return 1;
}
// The third argument makes the save ask for a name, here only when the document has no file yet.
// The save's own result is dropped: the 1 returned means that the command was handled, not that
// anything was written. The other wrappers below answer in the same way.
int32_t save(QplWindow*, GraphDocument* d) {
    saveGraphDocument(d, d->fileName, d->hasFile ? 0 : 1, 0);
    return 1;
}
int32_t saveAs(QplWindow*, GraphDocument* d) {
    saveGraphDocument(d, d->fileName, 1, 0);
    return 1;
}
// Differs from saveAs in its last argument, which is 1 here, and in not proposing the document's
// present file name.
int32_t saveAsTemplate(QplWindow*, GraphDocument* d) {
    saveGraphDocument(d, "", 1, 1);
    return 1;
}
// The copies' settings are kept for the program's run, also when no copy
// can be made.
int32_t multipleCopies(QplWindow* view, GraphDocument* d) {
    // The dialog edits the shared settings in place, and the copies are made from those same
    // settings only when it returns nonzero.
    if (editMultipleCopies(view, &multiCopySettings)) makeMultipleCopies(d, multiCopySettings);
    return 1;
}

int32_t align(QplWindow*, GraphDocument* d) {
    AlignParams choice{};
    // Nothing is aligned unless the dialog confirms; `choice` starts zeroed, so the dialog never
    // sees leftover values.
    if (alignDialog(d, &choice)) alignSelection(d, choice.horizontal, choice.vertical);
    return 1;
}

int32_t joinPaths(QplWindow*, GraphDocument* d) {
    joinSelection(d);
    return 1;
}

int32_t mergePaths(QplWindow*, GraphDocument* d) {
    mergeSelection(d);
    return 1;
}

int32_t splitPaths(QplWindow*, GraphDocument* d) {
    splitSelection(d);
    return 1;
}

// The two mirror commands share mirrorSelection and differ only in the flag: 1 for this one, 0 for
// the next.
int32_t mirrorVertically(QplWindow*, GraphDocument* d) {
    mirrorSelection(d, 1);
    return 1;
}

int32_t mirrorHorizontally(QplWindow*, GraphDocument* d) {
    mirrorSelection(d, 0);
    return 1;
}

int32_t toFront(QplWindow*, GraphDocument* d) {
    bringToFront(d);
    return 1;
}
int32_t toBack(QplWindow*, GraphDocument* d) {
    sendToBack(d);
    return 1;
}
int32_t oneStepForward(QplWindow*, GraphDocument* d) {
    bringForward(d);
    return 1;
}
int32_t oneStepBackward(QplWindow*, GraphDocument* d) {
    sendBackward(d);
    return 1;
}
int32_t toPolylines(QplWindow*, GraphDocument* d) {
    convertSelectionToPolylines(d);
    return 1;
}
int32_t smooth(QplWindow*, GraphDocument* d) {
    smoothSelection(d);
    return 1;
}

int32_t deleteSelected(QplWindow*, GraphDocument* d) {
    deleteSelection(d);
    return 1;
}
int32_t duplicate(QplWindow*, GraphDocument* d) {
    duplicateCommand(d);
    return 1;
}
int32_t replaceByTemplate(QplWindow*, GraphDocument* d) {
    replaceWithTemplate(d);
    return 1;
}
int32_t selectEverything(QplWindow*, GraphDocument* d) {
    selectAll(d, 0);
    return 1;
}
// The marks are dealt with first, while the elements still count as selected; after deselectAll
// there would be no selection left to tell which marks are meant. The count is then set to 0
// because ruleAnswer reads it, and a stale value would keep the selection commands enabled.
int32_t deselectEverything(QplWindow*, GraphDocument* d) {
    drawSelectionMarks(d, 0);
    deselectAll(d);
    d->selectedCount = 0;
    return 1;
}
int32_t pageFormat(QplWindow*, GraphDocument* d) {
    pageFormatCommand(d);
    return 1;
}
int32_t colourModel(QplWindow*, GraphDocument* d) {
    colorModelCommand(d);
    return 1;
}

int32_t grid(QplWindow* view, GraphDocument*) {
    editGrid(view);
    return 1;
}

int32_t positionAndSize(QplWindow*, GraphDocument* d) {
    positionSizeCommand(d);
    return 1;
}

int32_t nameTable(QplWindow*, GraphDocument* d) {
    nameTableCommand(d);
    return 1;
}

int32_t turnByStep(QplWindow*, GraphDocument* d) {
    rotateByStep(d);
    return 1;
}
int32_t rotation(QplWindow*, GraphDocument* d) {
    rotationDialog(d);
    return 1;
}
// This command and the next two are the same zoomGraph call with a different zoom kind.
int32_t fitPage(QplWindow* view, GraphDocument*) {
    zoomGraph(view, zoomkind::fitPage, 1);
    return 1;
}
int32_t actualSize(QplWindow* view, GraphDocument*) {
    zoomGraph(view, zoomkind::actual, 1);
    return 1;
}
int32_t twiceSize(QplWindow* view, GraphDocument*) {
    zoomGraph(view, zoomkind::twice, 1);
    return 1;
}
int32_t zoomByDialog(QplWindow* view, GraphDocument*) {
    zoomDialog(view);
    return 1;
}
int32_t documentInformation(QplWindow* view, GraphDocument*) {
    documentInfoDialog(view);
    return 1;
}
int32_t previousZoom(QplWindow* view, GraphDocument*) {
    swapZoom(view);
    return 1;
}
int32_t rulers(QplWindow* view, GraphDocument*) {
    toggleRulers(view);
    return 1;
}
// Flips the flag that Rule::bitmaps reads for the check mark, then asks for a repaint, without
// which the window would go on showing the old state. lockedElements works the same way with its
// own flag.
int32_t bitmaps(QplWindow* view, GraphDocument* d) {
    d->showBitmaps = !d->showBitmaps;
    invalidateWindow(view, nullptr);
    return 1;
}
int32_t lockedElements(QplWindow* view, GraphDocument* d) {
    d->showLockedElements = !d->showLockedElements;
    invalidateWindow(view, nullptr);
    return 1;
}
int32_t group(QplWindow*, GraphDocument* d) {
    groupSelection(d);
    return 1;
}
int32_t ungroup(QplWindow*, GraphDocument* d) {
    ungroupSelection(d);
    return 1;
}

// The operations brought by the modules above (graphcommandops.h): each
// command is there when its slot is filled.
const GraphCommandOps* ops() { return getGraphCommandOps(); }

// Makes one plain function per slot of GraphCommandOps, with the signature a table row expects.
// The member pointer is fixed at compile time, but the installed table is read at each call, so
// operations installed later are found without touching kGraphCommands. Answers 0 when the slot is
// empty.
template <void (*GraphCommandOps::*slot)(QplWindow*)>
int32_t viewOperation(QplWindow* view, GraphDocument*) {
    const GraphCommandOps* o = ops();
    if (!o || !(o->*slot)) return 0;
    (o->*slot)(view);
    return 1;
}
// The matching `offered` test for viewOperation. A row should name the same slot in both, or the
// menu would offer one operation and run another. The command number is not needed, as the slot
// already identifies the operation.
template <void (*GraphCommandOps::*slot)(QplWindow*)>
bool offersView(int16_t) {
    return ops() && ops()->*slot;
}

// A missing list counts as empty. Both the paste rule and paste itself ask this, so the choice of
// source follows the same test as the enabled state.
bool graphClipboardHoldsElements() { return clipboardElements && countRecords(clipboardElements, 0) > 0; }

int32_t cut(QplWindow*, GraphDocument* d) {
    copySelection(d, 1);
    return 1;
}
int32_t copy(QplWindow*, GraphDocument* d) {
    copySelection(d, 0);
    return 1;
}
// The graph clipboard's own elements first, else the best format of the
// system clipboard.
int32_t paste(QplWindow*, GraphDocument* d) {
    // With a null point the pasted elements are not tied to a position given by the user;
    // pasteElements chooses the place.
    if (graphClipboardHoldsElements())
        pasteElements(d, nullptr);
    else
        pasteFromClipboard(d);
    return 1;
}
int32_t pasteChosen(QplWindow*, GraphDocument* d) {
    pasteSpecial(d);
    return 1;
}
// Calls the slot through viewOperation but is a function of its own, because the document's
// subTool must change as well. It does so only after the operation was found and called; with an
// empty slot the document stays as it was.
int32_t digitizer(QplWindow* view, GraphDocument* d) {
    if (!viewOperation<&GraphCommandOps::startDigitizer>(view, d)) return 0;
    d->subTool = -1;
    return 1;
}
// The chart commands answer their own result.
int32_t chartCommand(QplWindow* view, GraphDocument*, int16_t command) {
    // The only wrapper that passes on what its operation returned; 0 stands for an operation that
    // is not installed.
    return ops() && ops()->runChartCommand ? ops()->runChartCommand(view, command) : 0;
}
// runChartCommand is required, while offersChartCommand is only a filter: left empty, it lets
// every chart command through.
bool offersChartCommands(int16_t command) {
    const GraphCommandOps* o = ops();
    return o && o->runChartCommand && (!o->offersChartCommand || o->offersChartCommand(command));
}
// An empty slot means no objection, so the rule's answer stands. Only queryGraphCommand asks this;
// runGraphCommand does not, so a chart operation can be called although it has nothing to do.
bool chartCommandAppliesNow(QplWindow* view, int16_t command) {
    const GraphCommandOps* o = ops();
    return !o || !o->chartCommandApplies || o->chartCommandApplies(view, command);
}
// Commands 168 and 169 share this function; the command number handed on is what tells them apart.
int32_t criteria(QplWindow* view, GraphDocument*, int16_t command) {
    if (!ops() || !ops()->selectByCriteria) return 0;
    ops()->selectByCriteria(view, command);
    return 1;
}
bool offersCriteria(int16_t) { return ops() && ops()->selectByCriteria; }

// Sorted by command for the lookup. A row with neither operation is a
// command whose operation is still to come in this module: disabled.
constexpr GraphCommand kGraphCommands[] = {
    {26, Rule::always, closeWindow},
    {27, Rule::hasFile, save},
    {28, Rule::always, saveAs},
    {29, Rule::anyChart, saveAsTemplate},
    {31, Rule::always, viewOperation<&GraphCommandOps::importGraphics>, offersView<&GraphCommandOps::importGraphics>},
    {32, Rule::always, viewOperation<&GraphCommandOps::exportGraph>, offersView<&GraphCommandOps::exportGraph>},
    {33, Rule::always, viewOperation<&GraphCommandOps::printGraph>, offersView<&GraphCommandOps::printGraph>},
    {34, Rule::always, viewOperation<&GraphCommandOps::setupPrinter>, offersView<&GraphCommandOps::setupPrinter>},
    {36, Rule::always, viewOperation<&GraphCommandOps::runMacro>, offersView<&GraphCommandOps::runMacro>},
    {39, Rule::always, documentInformation},
    {51, Rule::canUndo}, // the frame runs the undo step
    {52, Rule::canRedo}, // and the redo step
    {54, Rule::selection, cut},
    {55, Rule::selection, copy},
    {56, Rule::paste, paste},
    {57, Rule::pasteSpecial, pasteChosen},
    {58, Rule::selection, deleteSelected},
    {60, Rule::selection, duplicate},
    {61, Rule::selection, multipleCopies},
    {62, Rule::templateOnSelection, replaceByTemplate},
    {64, Rule::always, selectEverything},
    {65, Rule::selection, deselectEverything},
    {87, Rule::always, pageFormat},
    {88, Rule::always, colourModel},
    {90, Rule::always, fitPage},
    {91, Rule::always, actualSize},
    {92, Rule::always, twiceSize},
    {93, Rule::always, previousZoom},
    {94, Rule::always, zoomByDialog},
    {96, Rule::rulers, rulers},
    {97, Rule::bitmaps, bitmaps},
    {98, Rule::lockedElements, lockedElements},
    {100, Rule::always, grid},
    {102, Rule::always, digitizer, offersView<&GraphCommandOps::startDigitizer>},
    {104, Rule::selection, toFront},
    {105, Rule::selection, toBack},
    {106, Rule::selection, oneStepForward},
    {107, Rule::selection, oneStepBackward},
    {109, Rule::selection, group},
    {110, Rule::dissolvable, ungroup},
    {112, Rule::selection, align},
    {113, Rule::selectionWithPointer, positionAndSize},
    {115, Rule::selection, turnByStep},
    {116, Rule::always, rotation},
    {118, Rule::selectionWithPointer, mirrorVertically},
    {119, Rule::selectionWithPointer, mirrorHorizontally},
    {121, Rule::always, viewOperation<&GraphCommandOps::manageSymbolLibraries>,
     offersView<&GraphCommandOps::manageSymbolLibraries>},
    {122, Rule::always, nameTable},
    {124, Rule::always, viewOperation<&GraphCommandOps::editSelectionFont>,
     offersView<&GraphCommandOps::editSelectionFont>},
    {125, Rule::always, viewOperation<&GraphCommandOps::editSelectionLineStyle>,
     offersView<&GraphCommandOps::editSelectionLineStyle>},
    {126, Rule::always, viewOperation<&GraphCommandOps::editSelectionFill>,
     offersView<&GraphCommandOps::editSelectionFill>},
    {127, Rule::always, viewOperation<&GraphCommandOps::editSelectionMarker>,
     offersView<&GraphCommandOps::editSelectionMarker>},
    {129, Rule::selection, toPolylines},
    {130, Rule::exactlyTwo, joinPaths},
    {133, Rule::mergeable, mergePaths},
    {134, Rule::selection, splitPaths},
    {135, Rule::selection, smooth},
    {137, Rule::anyChart, nullptr, offersChartCommands, chartCommand},
    {139, Rule::noChartOfKinds, nullptr, offersChartCommands, chartCommand},
    {140, Rule::noChartOfKinds, nullptr, offersChartCommands, chartCommand},
    {141, Rule::noChartOfKinds, nullptr, offersChartCommands, chartCommand},
    {142, Rule::noChartOfKinds, nullptr, offersChartCommands, chartCommand},
    {143, Rule::allCharts5, nullptr, offersChartCommands, chartCommand},
    {145, Rule::noChartOfKinds, nullptr, offersChartCommands, chartCommand},
    {146, Rule::noChartOfKinds, nullptr, offersChartCommands, chartCommand},
    {147, Rule::noChartOfKinds, nullptr, offersChartCommands, chartCommand},
    {148, Rule::allCharts7, nullptr, offersChartCommands, chartCommand},
    {149, Rule::noChartOfKinds, nullptr, offersChartCommands, chartCommand},
    {150, Rule::noChartOfKinds, nullptr, offersChartCommands, chartCommand},
    {151, Rule::allCharts13, nullptr, offersChartCommands, chartCommand},
    {153, Rule::oneChart, nullptr, offersChartCommands, chartCommand},
    {154, Rule::chartOptions, nullptr, offersChartCommands, chartCommand},
    {155, Rule::noChartOfKind5, nullptr, offersChartCommands, chartCommand},
    {156, Rule::oneChart, nullptr, offersChartCommands, chartCommand},
    {158, Rule::noChartOfKind5, nullptr, offersChartCommands, chartCommand},
    {161, Rule::graphDocumentFile, viewOperation<&GraphCommandOps::toggleReopenAtStart>,
     offersView<&GraphCommandOps::toggleReopenAtStart>},
    {165, Rule::noChartOfKind5, nullptr, offersChartCommands, chartCommand},
    {168, Rule::always, nullptr, offersCriteria, criteria},
    {169, Rule::always, nullptr, offersCriteria, criteria},
    {170, Rule::always, viewOperation<&GraphCommandOps::createChartsFromTemplate>,
     offersView<&GraphCommandOps::createChartsFromTemplate>},
};

// findCommand's binary search needs this order, so a row put in the wrong place stops the build.
// The test lets two neighbouring rows with the same number pass, and the search would then find
// only the first of them.
static_assert(std::is_sorted(std::begin(kGraphCommands), std::end(kGraphCommands),
                             [](const GraphCommand& a, const GraphCommand& b) { return a.command < b.command; }));

// lower_bound gives the first row whose number is not below the command, which need not be the
// command itself. Command 30 has no row and lands on row 31, so the comparison fails and null is
// returned; 171 runs past the last row, which is why the end is tested before the row is read.
const GraphCommand* findCommand(int16_t command) {
    const auto* end = std::end(kGraphCommands);
    const auto* row = std::lower_bound(std::begin(kGraphCommands), end, command,
                                       [](const GraphCommand& c, int16_t id) { return c.command < id; });
    return row != end && row->command == command ? row : nullptr;
}

// The same condition lets closeQuery close a window without asking. A document without a frame is
// not owned.
bool isOwnedBySession(const GraphDocument* d) { return d->frameWindow && d->frameWindow->ownerTag != 0; }

// Null for a position without record, for a deleted record and for a member of a group, so callers
// see only elements that stand on their own in the list.
GraphElement* topLevelElement(GraphDocument* d, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, position));
    return e && !isRecordDeleted(e) && e->groupNumber == 0 ? e : nullptr;
}

// Looks at the element's own flags alone; whether it sits inside a group is for topLevelElement to
// sort out.
bool isDirectlySelectedUnlocked(const GraphElement& e) {
    return (e.flags & elementflag::selected) && !(e.flags & elementflag::locked);
}

// A selected, unlocked element of a group kind (chart parts too when
// `chartParts`, else groups alone).
bool hasSelectedContainer(GraphDocument* d, bool groups, bool chartParts) {
    // The count is tested first, which spares the walk through all elements when nothing is
    // selected. Menu queries come through here, so this is the common short way out.
    if (d->selectedCount <= 0 || !d->elements) return false;
    const int32_t n = countRecords(d->elements, 0);
    // Record positions count from 1, so the last one is n itself.
    for (int32_t p = 1; p <= n; ++p) {
        GraphElement* e = topLevelElement(d, p);
        if (!e || !isDirectlySelectedUnlocked(*e) || !isGroupType(e->type)) continue;
        const bool chartPart = e->type == elementtype::chartPart;
        // The two switches are independent: (true, true) finds either kind, as ungrouping needs,
        // and (false, true) finds chart parts alone, as the merge rule needs.
        if ((chartPart && chartParts) || (!chartPart && groups)) return true;
    }
    return false;
}

// Translates a rule into a call of chartCommandCheck. The check gives three answers, and each rule
// picks one: `any`, `one` or the returned result. The rules on kinds use the result, which is also
// 1 in a document without charts.
bool enabledByCharts(GraphDocument* d, Rule rule) {
    int16_t one = 0, any = 0;
    switch (rule) {
        case Rule::anyChart: chartCommandCheck(d, &one, &any, 0, 0, 0, 0, nullptr); return any != 0;
        case Rule::noChartOfKinds: return chartCommandCheck(d, &one, &any, 5, 7, 13, 0, nullptr) != 0;
        case Rule::allCharts5: return chartCommandCheck(d, &one, &any, 5, 0, 0, 1, nullptr) != 0;
        case Rule::allCharts7: return chartCommandCheck(d, &one, &any, 7, 0, 0, 1, nullptr) != 0;
        case Rule::allCharts13: return chartCommandCheck(d, &one, &any, 13, 0, 0, 1, nullptr) != 0;
        case Rule::oneChart: chartCommandCheck(d, &one, &any, 0, 0, 0, 0, nullptr); return one != 0;
        // The first check stops at a chart of kind 5 or 4, and that one chart then decides: both
        // bits of 0x0404 must be set in its options. 0x0406 passes, 0x0400 does not. If no chart
        // stopped it, the second check enables the command unless it meets kind 7. When the charts
        // could not be collected, the result is 0 with a null chart, which disables.
        case Rule::chartOptions: {
            Chart* chart = nullptr;
            if (!chartCommandCheck(d, &one, &any, 5, 4, 0, 0, &chart))
                return chart && (getChartOptionBytes(chart) & 0x0404) == 0x0404;
            return chartCommandCheck(d, &one, &any, 7, 0, 0, 0, nullptr) != 0;
        }
        case Rule::noChartOfKind5: return chartCommandCheck(d, &one, &any, 5, 0, 0, 0, nullptr) != 0;
        default: return false;
    }
}

// Always contains the enabled bit; the setting only decides between the checked and unchecked
// bits.
int32_t checkAnswer(int16_t on) { return cmdstate::enabled | (on ? cmdstate::checked : cmdstate::unchecked); }

// Gives the answer of the rule alone. Whether the operation exists and whether the window is busy
// are decided by queryGraphCommand around this call.
int32_t ruleAnswer(QplWindow*, GraphDocument* d, Rule rule) {
    const auto enabledIf = [](bool on) { return on ? cmdstate::enabled : 0; };
    const bool selected = d->selectedCount > 0;
    switch (rule) {
        case Rule::always: return cmdstate::enabled;
        case Rule::hasFile: return enabledIf(d->hasFile != 0);
        // The second argument of canUndoRedo picks the direction: 1 for undo, 0 for redo. Without
        // a frame window neither is possible.
        case Rule::canUndo: return enabledIf(d->frameWindow && canUndoRedo(d->frameWindow, 1));
        case Rule::canRedo: return enabledIf(d->frameWindow && canUndoRedo(d->frameWindow, 0));
        case Rule::selection: return enabledIf(selected);
        case Rule::paste: return enabledIf(graphClipboardHoldsElements() || canPasteFromClipboard());
        case Rule::pasteSpecial: return enabledIf(canPasteFromClipboard() != 0);
        case Rule::templateOnSelection: return enabledIf(selected && graphClipboardHoldsElements());
        case Rule::rulers: return checkAnswer(d->rulersShown);
        case Rule::bitmaps: return checkAnswer(d->showBitmaps);
        case Rule::lockedElements: return checkAnswer(d->showLockedElements);
        case Rule::dissolvable: return enabledIf(hasSelectedContainer(d, true, true));
        case Rule::selectionWithPointer: return enabledIf(selected && d->tool == 1);
        case Rule::exactlyTwo: return enabledIf(d->selectedCount == 2);
        // Two or more selected elements, none of them an unlocked chart part; selected groups do
        // not prevent merging.
        case Rule::mergeable: return enabledIf(d->selectedCount >= 2 && !hasSelectedContainer(d, false, true));
        case Rule::graphDocumentFile: {
            const FileType type = getFileType(d->fileName);
            return enabledIf(type == 1 || type == 2 || type == 47);
        }
        default: return enabledIf(enabledByCharts(d, rule));
    }
}

} // namespace

// Collects the marked charts, or all charts of the document when none is marked, and tests their
// kinds. `any` tells that there are charts, `one` that there is a single one or a marked set. With
// allSame = 0 the result is 0 when a chart has one of the given kinds, with allSame = 1 when a
// chart is not of kind1. chartOut, if wanted, receives the chart that caused the 0.
int16_t chartCommandCheck(GraphDocument* d, int16_t* one, int16_t* any, int16_t kind1, int16_t kind2, int16_t kind3,
                          int16_t allSame, Chart** chartOut) {
    *one = 0;
    *any = 0;
    // Cleared before anything can fail, so a caller can tell a 0 from a failed collection (null)
    // from a 0 caused by a chart.
    if (chartOut) *chartOut = nullptr;
    DynArray charts{};
    initArrayStep(&charts, sizeof(Chart*), 8);
    // Every return after initArrayStep has to free the array. On this early one, `one` and `any`
    // are still 0, so the rules that read them disable their commands too.
    if (!collectMarkedCharts(d, &charts)) {
        freeArray(&charts);
        return 0;
    }
    // Must be read before the file's charts are added: afterwards the count no longer tells
    // whether the user marked them.
    const bool marked = charts.count > 0;
    if (!marked && !collectFileCharts(d, &charts)) {
        freeArray(&charts);
        return 0;
    }
    *any = charts.count > 0 ? 1 : 0;
    *one = charts.count == 1 || marked ? 1 : 0;
    int16_t result = 1;
    // Kinds are tested only when `one` is set and kind1 is not 0. Three unmarked charts leave
    // `one` at 0, so the result stays 1 whatever their kinds. Marked charts of kinds 5, 5 and 7
    // with kind1 = 5 and allSame = 1 stop at the third, which goes to chartOut with the result 0.
    if (*one && kind1) {
        for (int32_t i = 0; i < charts.count; ++i) {
            Chart* chart = *static_cast<Chart**>(getArrayItem(&charts, i));
            const int16_t kind = getChartKind(chart);
            // A kind2 or kind3 of 0 means not given and is skipped, so it cannot match a chart
            // whose kind is 0. With allSame set, both are ignored.
            const bool stops =
                allSame ? kind != kind1 : (kind == kind1 || (kind2 && kind == kind2) || (kind3 && kind == kind3));
            if (stops) {
                if (chartOut) *chartOut = chart;
                result = 0;
                break;
            }
        }
    }
    freeArray(&charts);
    return result;
}

// Runs a command for the view and returns its operation's answer, or 0 when there is no document,
// no row or no operation. The row's rule is not tested here: a caller that needs it must ask
// queryGraphCommand first. Undo and redo end in 0, since their rows have no operation.
int32_t runGraphCommand(QplWindow* view, int16_t command) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return 0;
    // The mapping is brought up to date before any operation can rely on it, and nudging is ended
    // even if the command turns out to be unknown.
    refreshViewMapping(d);
    d->nudging = 0;
    const GraphCommand* row = findCommand(command);
    if (!row || !isOffered(*row)) return 0;
    return row->numbered ? row->numbered(view, d, command) : row->run(view, d);
}

// Tells a command that is not in the table (-1) from one that is there without a usable operation
// (0). Needs no document and does not look at the rule.
int16_t offersGraphCommand(int16_t command) {
    const GraphCommand* row = findCommand(command);
    if (!row) return -1;
    return isOffered(*row) ? 1 : 0;
}

// The menu state of a command as cmdstate bits. askMain hands the question on to the main window
// and is returned when the view has no graph document or the command has no row; 0 means disabled.
int32_t queryGraphCommand(QplWindow* view, int16_t command) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return cmdstate::askMain;
    int32_t answer = 0;
    if (isOwnedBySession(d)) {
        // Exit (a main-window command) and the zoom commands alone.
        if (command == 49) {
            // Command 49 has no row, so it must be answered before any lookup; in the other branch
            // it would become askMain.
            answer = cmdstate::enabled;
        } else if (command >= 90 && command <= 94) {
            // The zoom rows are enabled without asking their rule. Every other command stays at 0
            // here, including those without a row, which are not passed on to the main window.
            const GraphCommand* row = findCommand(command);
            answer = row && isOffered(*row) ? cmdstate::enabled : 0;
        }
    } else {
        const GraphCommand* row = findCommand(command);
        if (!row) return cmdstate::askMain;
        // Undo and redo run in the frame; the others need their operation,
        // and a window without menu serves none of them.
        const bool undoStep = command == 51 || command == 52;
        // A window with noMenu turns off everything but undo and redo, even commands whose
        // operation is there.
        const bool served = !(d->windowFlags & graphflag::noMenu) && isOffered(*row);
        const bool present = undoStep || served;
        // The rule is evaluated only for a command that is present, which spares the chart
        // collection and clipboard queries for the rest.
        answer = present ? ruleAnswer(view, d, row->rule) : 0;
        // Comparing the function pointer picks out the chart rows, so the criteria rows, which are
        // also numbered, are left alone. The question comes last and only for commands the rule
        // has already enabled.
        if ((answer & cmdstate::enabled) && row->numbered == chartCommand && !chartCommandAppliesNow(view, command))
            answer &= ~cmdstate::enabled;
    }
    // Applies to both branches. Only the enabled bit is removed, so a view setting keeps its check
    // mark while the window is busy.
    if (view->busy) answer &= ~cmdstate::enabled;
    return answer;
}
