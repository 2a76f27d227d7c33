// The commands and the context menu of chart-part elements, and the
// undoable switch that lets a registry group of a chart be drawn again.
#include "chart/model/chartpartcommands.h"

#include <cstdio>

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/chartkey.h"
#include "chart/model/chartkindname.h"
#include "chart/model/chartpartids.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elementclass.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"

namespace {

// Global: the installed chart dialogs (a seam's table).
const ChartDialogOps* gDialogs = nullptr;

// Commands are string ids in a signed type, because MenuBuilder::entry stores a disabled command
// as its negative.
constexpr int32_t cmd(StringId id) { return static_cast<int32_t>(id); }

// The one fixed panel after which handleChartPartCommand does not recalculate the chart, even when
// the panel reports a change.
constexpr int32_t kNoRecalcPanel = cmd(ids::analysis::partAnalysis); // 0x0EA100C0
// Curve operations are recognised by range, both ends included, so their string ids must stay
// together and in order. The integrate and differentiate commands form the tail of the range, from
// kFirstIntegrateCommand on.
constexpr int32_t kFirstCurveOperation = cmd(ids::analysis::commandLine);
constexpr int32_t kLastCurveOperation = cmd(ids::analysis::commandDifferentiateOff);
constexpr int32_t kFirstIntegrateCommand = cmd(ids::analysis::commandIntegrateOn);

// Commands that open a panel of one fixed part kind.
struct FixedPanel {
    int32_t command;
    int32_t partKind;
};
// The part kind goes to the panel whatever flags the element carries; it is fillMenu that offers
// such a command only on parts with a fitting flag. Both panelKindOf and handleChartPartCommand
// search this table before they try other commands.
constexpr FixedPanel kFixedPanels[] = {
    {cmd(ids::analysis::partAxis), 0x200},
    {cmd(ids::analysis::partSecondAxis), 0x400000},
    {cmd(ids::analysis::partAxisSegment), 0x10000000},
    {cmd(ids::analysis::partCurve), 0x80},
    {cmd(ids::analysis::partAxisLabels), 0x400},
    {cmd(ids::analysis::partLegend), 0x40},
    {cmd(ids::analysis::partCurveArea), 0x8000000},
    {cmd(ids::analysis::partTitle), 0x100},
    {cmd(ids::analysis::partFit), 0x20000},
    {cmd(ids::analysis::partErrorBars), 0x40000},
    {cmd(ids::analysis::partValueLabels), 0x80000},
    {cmd(ids::analysis::partFilter), 0x1000000},
    {cmd(ids::analysis::partInterpolation), 0x2000000},
    {cmd(ids::analysis::partMarkers), 0x800000},
    {cmd(ids::analysis::partAnalysis), 0x4000000},
    {cmd(ids::grapheditor::menuFont), 0x1},
    {cmd(ids::grapheditor::menuMarker), 0x2},
};

// Built from the table at compile time, so a new switchable group is covered here without a second
// edit.
constexpr int32_t kAnyRegistryGroup = [] {
    int32_t flags = 0;
    for (const SwitchablePartGroup& g : kSwitchablePartGroups) flags |= g.partFlag;
    return flags;
}();

QplWindow* windowOf(GraphDocument* document) { return document ? document->frameWindow : nullptr; }

void recalculateChanged(GraphDocument* document, Chart* chart) {
    updateCharts(windowOf(document), chart, nullptr, nullptr, 1);
}

// Two kinds travel to the dialog: part->partKind says what the element is, partKind which panel to
// open on it. Callers take a non-zero result as a change that needs a recalculation; a missing
// dialog gives 0, so nothing is redrawn.
int16_t openPanel(GraphDocument* document, Chart* chart, const ChartPartElement* part, int32_t partKind,
                  bool second = false) {
    if (!gDialogs) return 0;
    auto* slot = second ? gDialogs->editChartElementAlt : gDialogs->editChartElement;
    if (!slot) return 0;
    return slot(windowOf(document), chart, part->partId, part->partKind, partKind);
}

// The area style panel's part kind for the element: 0x4, 0x8 or 0x8000.
int32_t areaPartKind(int32_t flags) {
    // The lowest flag wins when a part has several: flags 0xC give 0x4.
    if (flags & 0x4) return 0x4;
    if (flags & 0x8) return 0x8;
    if (flags & 0x8000) return 0x8000;
    return 0;
}

// The part kind whose panel the command opens on a part with the flags: 0
// when the part carries none of the command's kinds, -1 for a command that
// opens no panel of one kind. *second for the dispatcher of all curves.
int32_t panelKindOf(int32_t command, int32_t flags, bool* second) {
    *second = command == cmd(ids::analysis::partAreaStyleAll);
    for (const FixedPanel& p : kFixedPanels)
        if (p.command == command) return p.partKind;
    // *second is already true for partAreaStyleAll here, so all three area commands share the flag
    // test.
    if (command == cmd(ids::analysis::partAreaStyle) || command == cmd(ids::grapheditor::menuLineStyle) || *second)
        return areaPartKind(flags);
    // With both fill flags set, 0x10 wins; with neither, the masked value is 0, which means no
    // panel.
    if (command == cmd(ids::grapheditor::menuFillPattern)) return (flags & 0x10) ? 0x10 : (flags & 0x10000);
    return -1;
}

// Whether choosing the command on the part opens something: its slot is
// filled and, for a panel of one kind, the dispatch has an editor for that
// kind on this part.
bool offersOnPart(GraphDocument* document, Chart* chart, const ChartPartElement* part, int32_t command) {
    // Past this check gDialogs is set for every command but partShowAgain and partUngroup. Those
    // two get -1 from panelKindOf and return before gDialogs is used.
    if (!offersChartPartCommand(command)) return false;
    if (!part) return true;
    if (command == cmd(ids::analysis::partRemovePicture))
        return gDialogs->hasPartPicture && gDialogs->hasPartPicture(chart, part->partId, part->partKind);
    bool second = false;
    const int32_t kind = panelKindOf(command, part->partFlags, &second);
    // The value -1 counts as offered, since the slot check has already decided. The command for
    // all curves needs only an area flag on the part; offersChartElement is not asked about it.
    if (kind < 0 || second) return kind != 0;
    return kind != 0 && gDialogs->offersChartElement &&
           gDialogs->offersChartElement(windowOf(document), chart, part->partId, part->partKind, kind);
}

// Submenus are numbered in the order they are opened.
struct MenuBuilder {
    ContextMenuSpec* menu;
    GraphDocument* document = nullptr;
    Chart* chart = nullptr;
    const ChartPartElement* part = nullptr; // null: commands judged by their slot alone
    // The number of the submenu opened last; 0 stands for the top level, so numbering starts at 1.
    int32_t submenus = 0;
    // A command that would open nothing is shown disabled.
    void entry(int32_t id, int32_t level = 0) {
        // The sign of level carries meaning: 0 is the top level, n > 0 places the entry in submenu
        // n, and -n opens submenu n. Submenu headings run no command, so they are never negated.
        appendMenuEntry(menu, 0, level, level >= 0 && !offersOnPart(document, chart, part, id) ? -id : id);
    }
    // Returns the number to pass as level for the entries inside: the first call appends its
    // heading at level -1 and returns 1.
    int32_t open(int32_t id) {
        ++submenus;
        entry(id, -submenus);
        return submenus;
    }
};

void addGroupClassEntries(GraphDocument* document, GraphElement* element, ContextMenuSpec* menu) {
    if (kGroupClass.addMenuEntries) kGroupClass.addMenuEntries(document, element, menu, 1);
}

// The curve operations of the element's curve: the representation commands
// in their submenu, integrate and differentiate in `settings` (opened on
// demand when it is 0).
void addCurveOperations(MenuBuilder& b, Chart* chart, const ChartPartElement* part, int32_t& settings) {
    // The list is walked twice so that the representation commands come before integrate and
    // differentiate whatever order listCurveCommandsOf gives. It owns its storage and must reach
    // freeArray at the end.
    DynArray list;
    initArray(&list, sizeof(int32_t));
    listCurveCommandsOf(chart, part->partId, &list);
    int32_t representation = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        const int32_t id = *static_cast<int32_t*>(getArrayItem(&list, i));
        if (id >= kFirstIntegrateCommand && id <= kLastCurveOperation) continue;
        // Opened at the first command that needs it, so a curve without such commands gets no
        // empty submenu.
        if (!representation) representation = b.open(cmd(ids::analysis::commandHeading));
        b.entry(id, representation);
    }
    for (int32_t i = 0; i < list.count; ++i) {
        const int32_t id = *static_cast<int32_t*>(getArrayItem(&list, i));
        if (id < kFirstIntegrateCommand || id > kLastCurveOperation) continue;
        // settings is a reference: a submenu that fillMenu has already opened is reused, and one
        // opened here becomes known to the caller.
        if (!settings) settings = b.open(cmd(ids::analysis::partCurveSettings));
        b.entry(id, settings);
    }
    freeArray(&list);
}

// The entries of the submenu of curve settings, by element flag.
struct SettingsEntry {
    int32_t flag;
    int32_t command;
};
// The rows stand in menu order. A new row also needs its flag in the mask that fillMenu tests
// before opening the submenu, or a part with that flag alone would not show it.
constexpr SettingsEntry kSettingsEntries[] = {
    {0x80000, cmd(ids::analysis::partValueLabels)},     {0x1000000, cmd(ids::analysis::partFilter)},
    {0x2000000, cmd(ids::analysis::partInterpolation)}, {0x800000, cmd(ids::analysis::partMarkers)},
    {0x40000, cmd(ids::analysis::partErrorBars)},       {0x4000000, cmd(ids::analysis::partAnalysis)},
};

// Entries appear in the order of the calls below, so moving a block moves its menu entry. chart
// and part must not be null; addChartPartMenuEntries checks them first.
void fillMenu(MenuBuilder& b, GraphDocument* document, GraphElement* element, Chart* chart,
              const ChartPartElement* part) {
    const int32_t flags = part->partFlags;
    const uint32_t kind = chart->kindFlags;
    const bool textTable = (kind & 0x200) != 0;
    // The chart entry is left out for text tables, for 0x400 kinds, and for 0x4 kinds unless
    // stateFlags has 0x40000.
    if (!textTable && !(kind & 0x400) && !((kind & 0x4) && !(chart->stateFlags & 0x40000)))
        b.entry(cmd(ids::analysis::partChart));
    if (!(kind & 0x200) && !(kind & 0x1000000)) b.entry(cmd(ids::analysis::partViewRotation));

    // Stays 0 until the settings submenu exists; addCurveOperations relies on that to know whether
    // it must open one.
    int32_t settings = 0;
    if (flags & (0x40000 | 0x80000 | 0x1000000 | 0x2000000 | 0x800000 | 0x4000000)) {
        settings = b.open(cmd(ids::analysis::partCurveSettings));
        for (const SettingsEntry& s : kSettingsEntries)
            if (flags & s.flag) b.entry(s.command, settings);
    }
    // Both data commands share one submenu, which is opened when either flag is present.
    if (flags & (0x20000 | 0x100000)) {
        const int32_t data = b.open(cmd(ids::analysis::partCurveData));
        if (flags & 0x100000) b.entry(cmd(ids::analysis::partEditCurveData), data);
        if (flags & 0x20000) b.entry(cmd(ids::analysis::partFit), data);
    }
    if (flags & 0x80) addCurveOperations(b, chart, part, settings);
    if (flags & 0x100) b.entry(cmd(ids::analysis::partTitle));
    if (flags & 0x40) b.entry(cmd(ids::analysis::partLegend));
    if (flags & 0x800) b.entry(cmd(ids::analysis::partEditText));
    if (flags & 0x2) b.entry(cmd(ids::grapheditor::menuMarker));
    // A part without a picture has no such entry at all; a part with one shows it disabled when
    // removePartPicture is not installed.
    if (gDialogs && gDialogs->hasPartPicture && gDialogs->hasPartPicture(chart, part->partId, part->partKind))
        b.entry(cmd(ids::analysis::partRemovePicture));
    if (flags & (0x4 | 0x8 | 0x8000)) {
        // With several curves the user chooses between this area and all areas, so the line style
        // command becomes a submenu heading; otherwise it is a direct entry.
        if (part->partKind == 3 && chart->curveCount >= 2 && (kind & 0x4)) {
            const int32_t area = b.open(cmd(ids::grapheditor::menuLineStyle));
            b.entry(cmd(ids::analysis::partAreaStyle), area);
            b.entry(cmd(ids::analysis::partAreaStyleAll), area);
        } else {
            b.entry(cmd(ids::grapheditor::menuLineStyle));
        }
    }
    if (part->partKind == 3 && (flags & 0x8000000) && !(kind & 0x4)) b.entry(cmd(ids::analysis::partCurveArea));
    if (flags & (0x10 | 0x10000)) b.entry(cmd(ids::grapheditor::menuFillPattern));
    if (flags & 0x1) b.entry(cmd(ids::grapheditor::menuFont));
    if (flags & 0x400) b.entry(cmd(ids::analysis::partAxisLabels));
    if (flags & 0x200) {
        // Joined axes are offered where the chart's kind allows them (line,
        // bar, special and profile charts, never 3-D ones).
        const bool joins = (chart->stateFlags & chartstate::joinedFurtherAxes) != 0;
        if (joins && (flags & 0x10000000)) b.entry(cmd(ids::analysis::partAxisSegment));
        if (joins) b.entry(cmd(ids::analysis::partSecondAxis));
        b.entry(cmd(ids::analysis::partAxis));
    }
    if (flags & 0x80) b.entry(cmd(ids::analysis::partCurve));

    // Switching and ungrouping are offered only when the outermost group is itself a chart part
    // and the element belongs to a registry group. In all other cases the group class adds its own
    // entries and the menu ends there.
    GraphElement* outer = outermostGroup(document, element, 0);
    if (!asChartPart(outer) || !(flags & kAnyRegistryGroup)) {
        addGroupClassEntries(document, element, b.menu);
        return;
    }
    for (const SwitchablePartGroup& g : kSwitchablePartGroups) {
        // A set switchBit means the group is drawn. The first matching group that is switched off
        // adds the entry, and the loop stops so that it appears once.
        if ((flags & g.partFlag) && !(chart->groupSwitches & g.switchBit)) {
            b.entry(cmd(ids::analysis::partShowAgain));
            break;
        }
    }
    if (element->groupNumber != 0) b.entry(cmd(ids::analysis::partUngroup));
}

// The undo handler of switchPartGroup's records.
int16_t undoPartGroup(QplWindow* view, void* data, int16_t type) {
    // A release (type -1) must go on without a document, because switchPartGroup still has to free
    // the record.
    GraphDocument* document = chartDocumentOf(view);
    if (!document && type != -1) return 0;
    return switchPartGroup(document, static_cast<PartGroupRequest*>(data), type);
}

} // namespace

// Only the pointer is kept, so the table must live as long as it is installed. Null removes the
// dialogs, and commands that need one are then shown disabled.
void setChartDialogOps(const ChartDialogOps* ops) { gDialogs = ops; }

int16_t askCurveRange(Chart* chart, int32_t curve, const ChartAxis* xAxis, const char* title, int16_t* mode,
                      double* from, double* to, double* step) {
    // Without the dialog the result is 0 and mode, from, to and step keep the caller's values.
    if (!gDialogs || !gDialogs->askCurveRange) return 0;
    return gDialogs->askCurveRange(chart, curve, xAxis, title, mode, from, to, step);
}

// The slot each command runs, as handleChartPartCommand dispatches it.
bool offersChartPartCommand(int32_t command) {
    // These two need no dialog, so they are answered before gDialogs is tested.
    if (command == cmd(ids::analysis::partShowAgain) || command == cmd(ids::analysis::partUngroup)) return true;
    if (!gDialogs) return false;
    if (command == cmd(ids::analysis::partAreaStyleAll)) return gDialogs->editChartElementAlt != nullptr;
    if (command == cmd(ids::analysis::partEditText)) return gDialogs->editElementText != nullptr;
    if (command == cmd(ids::analysis::partRemovePicture)) return gDialogs->removePartPicture != nullptr;
    if (command == cmd(ids::analysis::partViewRotation)) return gDialogs->editViewRotation != nullptr;
    // The chart's dialog is the lettering command of the graph window.
    if (command == cmd(ids::analysis::partChart)) return gDialogs->editChartLettering != nullptr;
    if (command >= kFirstCurveOperation && command <= kLastCurveOperation)
        return gDialogs->runCurveOperation != nullptr;
    if (command == cmd(ids::analysis::partEditCurveData)) return gDialogs->runCurveDataTool != nullptr;
    // The fixed panels, the styles and every other part: the part's panel.
    return gDialogs->editChartElement != nullptr;
}
const ChartDialogOps* getChartDialogOps() { return gDialogs; }

Chart* chartOfPart(GraphDocument* document, GraphElement* element) {
    const ChartPartElement* part = asChartPart(element);
    // Charts that have no key yet hold 0 or a negative number in headerValue. Without this test a
    // part with key 0 would match the first such chart.
    if (!document || !part || part->chartKey <= 0) return nullptr;
    for (int32_t i = 0; i < document->charts.count; ++i) {
        auto* chart = static_cast<Chart*>(getArrayPtr(&document->charts, i));
        // The part stores a key and not a pointer, so a chart that has left the document simply is
        // not found. Empty slots in the list are skipped.
        if (chart && chart->headerValue == part->chartKey) return chart;
    }
    return nullptr;
}

int32_t handleChartPartCommand(GraphDocument* document, GraphElement* element, int32_t command) {
    Chart* chart = chartOfPart(document, element);
    const ChartPartElement* part = asChartPart(element);
    // The result is 1 on every path but that of partEditCurveData, which passes on the tool's own
    // result or gives 0 without the tool.
    if (!chart || !part) return 1;
    // A command whose dialog is not installed does nothing (the menu shows
    // it disabled).
    if (!offersChartPartCommand(command)) return command == cmd(ids::analysis::partEditCurveData) ? 0 : 1;
    const int32_t flags = part->partFlags;
    int16_t changed = 0;
    bool recalculate = true;

    for (const FixedPanel& p : kFixedPanels) {
        if (p.command == command) {
            changed = openPanel(document, chart, part, p.partKind);
            // A fixed panel ends the command inside the loop, so the recalculation at the end of
            // the function does not run for it and has to be done here.
            recalculate = command != kNoRecalcPanel;
            if (changed && recalculate) recalculateChanged(document, chart);
            return 1;
        }
    }
    if (command == cmd(ids::analysis::partAreaStyle) || command == cmd(ids::grapheditor::menuLineStyle) ||
        command == cmd(ids::analysis::partAreaStyleAll)) {
        const int32_t kind = areaPartKind(flags);
        // A part without an area flag opens nothing, and changed stays 0, so the chart is not
        // recalculated.
        if (kind) changed = openPanel(document, chart, part, kind, command == cmd(ids::analysis::partAreaStyleAll));
    } else if (command == cmd(ids::grapheditor::menuFillPattern)) {
        const int32_t kind = (flags & 0x10) ? 0x10 : ((flags & 0x10000) ? 0x10000 : 0);
        if (kind) changed = openPanel(document, chart, part, kind);
    } else if (command == cmd(ids::analysis::partEditText)) {
        if (gDialogs && gDialogs->editElementText)
            changed = gDialogs->editElementText(windowOf(document), chart, part->partId, part->partKind);
    } else if (command == cmd(ids::analysis::partShowAgain)) {
        // switchPartGroup updates the chart itself, so returning here avoids a second
        // recalculation.
        enablePartGroup(document, element);
        return 1;
    } else if (command == cmd(ids::analysis::partRemovePicture)) {
        // The removal recalculates the chart itself.
        gDialogs->removePartPicture(windowOf(document), chart, part->partId, part->partKind);
        return 1;
    } else if (command == cmd(ids::analysis::partViewRotation)) {
        if (gDialogs && gDialogs->editViewRotation) changed = gDialogs->editViewRotation(windowOf(document), chart);
    } else if (command >= kFirstCurveOperation && command <= kLastCurveOperation) {
        if (gDialogs && gDialogs->runCurveOperation)
            gDialogs->runCurveOperation(document, chart, part->partId, command);
        // The result of the operation is not consulted; the chart is recalculated after every
        // curve operation.
        changed = 1;
    } else if (command == cmd(ids::analysis::partEditCurveData)) {
        if (!gDialogs || !gDialogs->runCurveDataTool) return 0;
        // No recalculation follows here, whatever the tool returns.
        return gDialogs->runCurveDataTool(document, chart, part->partId);
    } else {
        // Any command not named above passes the part's whole flag set as the panel kind, not a
        // single bit.
        changed = openPanel(document, chart, part, flags);
    }
    if (changed) recalculateChanged(document, chart);
    return 1;
}

void addCurveOperationEntries(GraphDocument* document, GraphElement* element, ContextMenuSpec* menu) {
    Chart* chart = chartOfPart(document, element);
    const ChartPartElement* part = asChartPart(element);
    if (!chart || !part || !menu) return;
    // Document, chart and part stay null in the builder, so offersOnPart judges each command by
    // its slot alone and stops before it would use them. The curve's commands are still listed
    // from the real chart and part.
    MenuBuilder b{menu};
    int32_t settings = 0;
    addCurveOperations(b, chart, part, settings);
}

void addChartPartMenuEntries(GraphDocument* document, GraphElement* element, ContextMenuSpec* menu) {
    Chart* chart = chartOfPart(document, element);
    const ChartPartElement* part = asChartPart(element);
    if (!chart || !part || !menu) return;
    // The name line is written only for a chart with a name. snprintf cuts a long name to the
    // field and always ends it, and a missing title string leaves the name alone.
    if (const char* name = getShownChartName(chart); *name) {
        const char* title = getResString(ids::grapheditor::chartMenuTitle);
        std::snprintf(menu->nameLine, sizeof menu->nameLine, "%s%s", title ? title : "", name);
    }
    MenuBuilder b{menu, document, chart, part};
    fillMenu(b, document, element, chart, part);
}

int16_t enablePartGroup(GraphDocument* document, GraphElement* element) {
    Chart* chart = chartOfPart(document, element);
    const ChartPartElement* part = asChartPart(element);
    if (!chart || !part) return 0;
    // The request can live on the stack: step 0 copies it for the undo record and does not keep or
    // free it. Group 20000 with bit 0x02 stands when no table row matches the part's flags.
    PartGroupRequest request{chart, 20000, 0x02};
    for (const SwitchablePartGroup& g : kSwitchablePartGroups) {
        if (part->partFlags & g.partFlag) {
            request.groupId = g.id;
            request.switchBit = g.switchBit;
            break;
        }
    }
    return switchPartGroup(document, &request, 0);
}

// Runs as the completion of updateCharts, with pointers and the group id packed into intptr_t. The
// element is looked up again by chart and group, since the update may have replaced the one the
// command started from; finding none is no error.
void reselectChartPart(intptr_t document, intptr_t chart, intptr_t groupId, intptr_t) {
    auto* d = reinterpret_cast<GraphDocument*>(document);
    GraphElement* element = findChartPartElement(d, reinterpret_cast<Chart*>(chart), static_cast<int16_t>(groupId));
    if (element) setElementSelected(d, element, 1);
}

// Step 1 switches the group off, -1 releases the request, and any other step switches it on. Only
// steps 0 and 1 record undo.
int16_t switchPartGroup(GraphDocument* document, PartGroupRequest* request, int16_t step) {
    if (!request) return 0;
    // Only for a request from allocMem, such as the copy held by an undo record. The chart is not
    // touched, and releaseUndoSize balances the addUndoSize made when the record was pushed.
    if (step == -1) {
        if (document) releaseUndoSize(document, sizeof(PartGroupRequest));
        freeMem(request);
        return 1;
    }
    Chart* chart = request->chart;
    if (step == 1)
        chart->groupSwitches = static_cast<int16_t>(chart->groupSwitches & ~request->switchBit);
    else
        chart->groupSwitches = static_cast<int16_t>(chart->groupSwitches | request->switchBit);
    // Only switching on asks for the element to be selected again. If the allocation fails, the
    // chart is still updated, just without the selection.
    ChartCompletion* completion = nullptr;
    if (step != 1) {
        completion = static_cast<ChartCompletion*>(allocMem(sizeof(ChartCompletion)));
        if (completion) {
            completion->function = reselectChartPart;
            completion->arguments[0] = reinterpret_cast<intptr_t>(document);
            completion->arguments[1] = reinterpret_cast<intptr_t>(chart);
            completion->arguments[2] = request->groupId;
            completion->arguments[3] = 0;
        }
    }
    updateCharts(windowOf(document), chart, nullptr, completion, 1);
    if (!document || !document->undoEnabled || (step != 0 && step != 1)) return 1;
    // Undo pushes the record that redoes the step.
    auto* copy = static_cast<PartGroupRequest*>(allocMem(sizeof(PartGroupRequest)));
    // The record needs a block of its own, because the caller's request may be a local variable or
    // belong to another record. Once pushed, the copy is freed through step -1.
    if (copy) *copy = *request;
    if (!copy ||
        !pushUndoRecord(document, copy, undoPartGroup, step == 1 ? 1 : 0, ids::grapheditor::undoShowChartPart)) {
        freeMem(copy);
        abandonUndo(document, 0);
        // The switch and the update have already happened, so 0 reports that the step could not be
        // recorded, not that the group stayed as it was.
        return 0;
    }
    addUndoSize(document, sizeof(PartGroupRequest));
    return 1;
}
