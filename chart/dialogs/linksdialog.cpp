// The links dialog of a chart.
#include "chart/dialogs/linksdialog.h"

#include <memory>
#include <string>
#include <vector>

#include "chart/dialogs/linkrows.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartkindname.h"
#include "chart/model/diagramchange.h"
#include "chart/model/linkedtables.h"
#include "chart/model/linkset.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"
#include "table/window/roleoptionsdialog.h"

namespace {

// Lets the user edit a chart's links inside one diagram change that is committed or abandoned at
// the end. linksDialog opens the change, collects the link set and runs the form;
// linksDialogHandler reacts to the items and refreshes the rest of the form from the set. Roles,
// ranges and curve switches stay in the set until applyLinkSet, but file names and option bits are
// written straight to the chart, so both are saved beforehand and put back on Cancel. The set has
// to live until the axes are adjusted, and is freed on each way out.
constexpr int kDialogTemplate = 0;
constexpr int16_t kDialogHelp = 21020;
constexpr int16_t kLinksDialogFormFlags = 5; // titled, centred
constexpr int32_t kLinksDialogNameLimit = 256;
constexpr uint32_t kAxisChains = 0x40000000u | 0x08000000u; // the axis-chain flags of stateFlags

// The role radios and the base role each gives.
struct RoleRadio {
    int16_t item;
    int16_t base;
};
constexpr RoleRadio kRoleRadios[] = {
    {linksitem::roleNone, 0},
    {linksitem::roleY, 1},
    {linksitem::roleX, 2},
    {linksitem::roleZ, 3},
    {linksitem::roleDeviation, 4},
    {linksitem::roleDeviationPlus, 5},
    {linksitem::roleDeviationMinus, 6},
    {linksitem::roleXDeviation, 7},
};
// The option check boxes and their bits.
struct OptionBox {
    int16_t item;
    uint16_t bit;
};
constexpr OptionBox kOptionBoxes[] = {
    {linksitem::groupMode, 0x0040}, {linksitem::rescaleRows, 0x0008}, {linksitem::rescaleColumns, 0x0010},
    {linksitem::rescaleZ, 0x0020},  {linksitem::titles, 0x0001},      {linksitem::fullRecalc, 0x0002},
};

// The state of one link before the dialog. hadName keeps a link without a name apart from one
// whose name is empty, so that restoring gives back a null pointer where there was one.
struct SavedLink {
    std::string name;
    bool hadName;
    int32_t firstLine;
    int32_t lastLine;
};

struct LinksDialog {
    QplForm form{};
    ControlBlock list{};
    LinkSet set;
    QplWindow* graph = nullptr;
    Chart* chart = nullptr;
    bool busy = false; // set while the dialog itself moves the list
    int16_t sidesBefore = 0;
    std::vector<SavedLink> savedLinks;
    std::string shownName; // the name field's text as the dialog filled it in
};

QplForm* formOf(LinksDialog* d) { return &d->form; }

// The selected row number is also the index into the merged columns, because fillLinkList inserts
// them in order. Gives -1 when nothing is selected or the row lies outside the set.
int32_t selectedColumn(LinksDialog* d) {
    const int32_t index = getListControlSelection(&d->list);
    return index >= 0 && static_cast<size_t>(index) < d->set.merged.size() ? index : -1;
}

// Points into the set's own sources, so the result must not be kept across collectAnew or
// freeLinkSet. It is null without a selection or when the data set number is out of range.
const LinkSource* sourceOf(LinksDialog* d, int32_t column) {
    if (column < 0) return nullptr;
    const int16_t ds = d->set.merged[static_cast<size_t>(column)].dataSet;
    if (ds < 0 || static_cast<size_t>(ds) >= d->set.sources.size()) return nullptr;
    return &d->set.sources[static_cast<size_t>(ds)];
}

// Points to the chart's own link and not to a copy: what the handler writes through it takes
// effect at once, and saveLinks is what lets Cancel undo it.
DataLink* linkOf(LinksDialog* d, int32_t column) {
    if (column < 0) return nullptr;
    const int16_t ds = d->set.merged[static_cast<size_t>(column)].dataSet;
    ChartDataStore& store = d->chart->dataStore;
    return ds >= 0 && ds < store.linkCount ? &store.links[ds] : nullptr;
}

// Also true for a set without sources.
bool everySourceHasWindow(LinksDialog* d) {
    for (const LinkSource& s : d->set.sources)
        if (!s.window) return false;
    return true;
}

void fillLinkList(LinksDialog* d) {
    // While this is set linksDialogHandler returns at once, so the selection made below cannot
    // start another refresh from inside this one.
    d->busy = true;
    enableListUpdate(&d->list, 0);
    // The position and selection are read before the list is cleared and put back afterwards, so
    // that a role change does not make the list jump.
    const int32_t top = getListControlTop(&d->list);
    int32_t selection = getListControlSelection(&d->list);
    clearListControl(&d->list);
    for (size_t i = 0; i < d->set.merged.size(); ++i) {
        const std::string row = formatLinkListRow(d->chart, &d->set, static_cast<int32_t>(i));
        if (!insertListControlItem(&d->list, static_cast<int32_t>(i), row.c_str())) {
            alertMessage(ids::graph::outOfMemory);
            break;
        }
    }
    // No selection, or one past the end of a set that has become shorter, falls back to the first
    // row: row 4 of a set with three columns becomes row 0.
    if (selection < 0 || selection >= static_cast<int32_t>(d->set.merged.size())) selection = 0;
    if (!d->set.merged.empty()) selectListControlItem(&d->list, static_cast<int16_t>(selection), 1);
    setListControlTop(&d->list, top);
    enableListUpdate(&d->list, 1);
    d->busy = false;
}

void updateLinkButtons(LinksDialog* d) {
    QplForm* f = formOf(d);
    const int32_t column = selectedColumn(d);
    if (column < 0) {
        for (int16_t item : {linksitem::removeData, linksitem::unlink, linksitem::showTable, linksitem::chooseFile})
            enableFormItem(f, item, 0);
        return;
    }
    const LinkSource* source = sourceOf(d, column);
    const bool hasWindow = source && source->window;
    // The last remaining data set cannot be removed.
    enableFormItem(f, linksitem::removeData, d->chart->dataStore.linkCount > 1 ? 1 : 0);
    enableFormItem(f, linksitem::unlink, hasWindow ? 1 : 0);
    enableFormItem(f, linksitem::showTable, hasWindow ? 1 : 0);
    enableFormItem(f, linksitem::chooseFile, 1);
}

// Shows the selected column's side, role and curve switch. It relies on the side that
// formatLinkListRow noted, so the list has to be filled first. Side 0 means that no side is known:
// both radios are disabled and the first is checked.
void updateLinkEntryControls(LinksDialog* d) {
    QplForm* f = formOf(d);
    const int32_t column = selectedColumn(d);
    if (column < 0) return;
    const LinkColumn& c = d->set.merged[static_cast<size_t>(column)];
    const int16_t s = c.side;
    auto label = [](StringId id) {
        const char* t = getResString(id);
        return t ? t : "";
    };
    if (s == 1 || s == 2) {
        setFormItemText(f, linksitem::secondSide, label(ids::table::rightAxisText));
        setFormItemText(f, linksitem::firstSide, label(ids::table::leftAxisText));
    } else if (s == 3 || s == 4) {
        setFormItemText(f, linksitem::secondSide, label(ids::table::upperAxisText));
        setFormItemText(f, linksitem::firstSide, label(ids::table::lowerAxisText));
    }
    if (s == 0) {
        enableFormItem(f, linksitem::firstSide, 0);
        enableFormItem(f, linksitem::secondSide, 0);
        setFormItemChecked(f, linksitem::secondSide, 0);
        setFormItemChecked(f, linksitem::firstSide, 1);
    } else {
        enableFormItem(f, linksitem::firstSide, 1);
        enableFormItem(f, linksitem::secondSide, 1);
        // Sides 1 and 3 are the first of their pair, 2 and 4 the second; the labels set above tell
        // which pair is meant.
        setFormItemChecked(f, (s == 2 || s == 4) ? linksitem::secondSide : linksitem::firstSide, 1);
    }
    const int16_t base = baseRole(c.role);
    for (const RoleRadio& r : kRoleRadios)
        if (r.base == base) setFormItemChecked(f, r.item, 1);
    enableFormItem(f, linksitem::curveSwitch, base != 0 ? 1 : 0);
    setFormItemChecked(f, linksitem::curveSwitch, (c.flags & 1) ? 1 : 0);
}

// Brings the option items in line with the chart's option word and with the windows of the
// sources. It reads both afresh, so it can be called after any change to either.
void setLinkFlagItems(LinksDialog* d) {
    QplForm* f = formOf(d);
    const uint16_t options = d->chart->creationOptions;
    const bool condition = everySourceHasWindow(d);
    for (const OptionBox& b : kOptionBoxes) setFormItemChecked(f, b.item, (options & b.bit) ? 1 : 0);
    setFormItemChecked(f, (options & 0x0004) ? linksitem::allLines : linksitem::storedLines, 1);
    const bool textTable = (d->chart->kindFlags & 0x200) != 0;
    auto text = [](StringId id) {
        const char* t = getResString(id);
        return t ? t : "";
    };
    setFormItemText(f, linksitem::rescaleRows,
                    text(textTable ? ids::analysis::linkOptionRowsTurned : ids::analysis::linkOptionRows));
    setFormItemText(f, linksitem::rescaleColumns,
                    text(textTable ? ids::analysis::linkOptionColumnsTurned : ids::analysis::linkOptionColumns));
    enableFormItem(f, linksitem::rescaleZ, textTable ? 0 : 1);
    for (int16_t item : {linksitem::storedLines, linksitem::allLines, linksitem::groupMode, linksitem::titles})
        enableFormItem(f, item, condition ? 1 : 0);
    // A line range can be entered only when bit 0x0004 is off and every source has a window:
    // options 0x0001 allow it then, 0x0005 do not.
    const int16_t range = (!(options & 0x0004) && condition) ? 1 : 0;
    for (int16_t item : {linksitem::fromLine, linksitem::toLine, linksitem::fromLabel, linksitem::toLabel})
        enableFormItem(f, item, range);
}

// Rebuilds the set after a change of the options that decide its columns,
// keeping the chart-column numbers of its chart columns.
void collectAnew(LinksDialog* d) {
    // The numbers are kept by position, as freeing the set loses them. If the new set has more
    // columns than the old one, the extra ones keep what collectChartLinks gave them.
    std::vector<int32_t> chartColumns;
    for (const LinkColumn& c : d->set.columns) chartColumns.push_back(c.chartColumn);
    freeLinkSet(&d->set);
    if (!collectChartLinks(d->graph, d->chart, &d->set)) return;
    for (size_t i = 0; i < d->set.columns.size() && i < chartColumns.size(); ++i)
        d->set.columns[i].chartColumn = chartColumns[i];
    fillLinkList(d);
    updateLinkEntryControls(d);
}

void setRole(LinksDialog* d, int32_t column, int16_t base) {
    const bool second = isFormItemChecked(formOf(d), linksitem::secondSide) != 0;
    // The second side adds 7 to the base role, so Z (3) becomes 10. No role stays 0 on either
    // side.
    const int16_t role = static_cast<int16_t>(base != 0 && second ? base + 7 : base);
    // On success the list is filled again, since other columns may have received new groups too.
    // On a refusal only the controls need to go back to the column's role.
    if (changeColumnRole(&d->set, column, role))
        fillLinkList(d);
    else
        updateLinkEntryControls(d); // the radios show the role kept
}

int16_t linksDialogHandler(QplForm* form, int16_t item) {
    auto* d = static_cast<LinksDialog*>(form->userData);
    // Items can report before the dialog is attached and while fillLinkList is at work; neither
    // may lead to an edit.
    if (!d || d->busy) return item;
    // Taken before the switch so that the end of the handler can see which bits an item changed,
    // whether it was a check box or the role options dialog. The reference below writes straight
    // to the chart.
    const uint16_t optionsBefore = d->chart->creationOptions;
    const int32_t column = selectedColumn(d);
    uint16_t& options = d->chart->creationOptions;
    switch (item) {
        case linksitem::list:
            if (column >= 0) {
                const LinkSource* source = sourceOf(d, column);
                if (source && source->window) setFormDefaultButton(form, linksitem::showTable);
                if (source) {
                    // The range belongs to the data set, so the same numbers appear for each of
                    // its columns.
                    setFormItemInt(form, linksitem::fromLine, source->fromLine);
                    setFormItemInt(form, linksitem::toLine, source->toLine);
                }
                updateLinkButtons(d);
                updateLinkEntryControls(d);
            }
            break;
        case linksitem::unlink:
            // Only the answer 0 goes on to replace the file name.
            if (column >= 0 && showMessage(ids::grapheditor::unlinkQuestion, 0) == 0) {
                DataLink* link = linkOf(d, column);
                if (link) {
                    // The pointer is cleared right after the old name is freed, so a failed copy
                    // leaves a link without a name and not one that points to freed memory.
                    freeMem(link->fileName);
                    link->fileName = nullptr;
                    cloneString(&link->fileName, defaultTableName(), nullptr);
                }
                fillLinkList(d);
                updateLinkButtons(d);
            }
            break;
        case linksitem::chooseFile:
            if (DataLink* link = linkOf(d, column)) {
                std::string name = link->fileName ? link->fileName : "";
                if (chooseLinkedTableFile(name)) {
                    // The copy is made before the old name is freed. If memory runs out, the link
                    // keeps its name and is not linked anew.
                    char* copy = nullptr;
                    if (cloneString(&copy, name.c_str(), nullptr)) {
                        freeMem(link->fileName);
                        link->fileName = copy;
                        relinkDataSet(d->graph, d->chart, &d->set, column);
                    } else {
                        alertMessage(ids::graph::outOfMemory);
                    }
                }
                fillLinkList(d);
                updateLinkButtons(d);
            }
            break;
        case linksitem::fromLine:
        case linksitem::toLine:
            if (column >= 0) {
                const int16_t ds = d->set.merged[static_cast<size_t>(column)].dataSet;
                LinkSource& source = d->set.sources[static_cast<size_t>(ds)];
                const int32_t value = getFormItemInt(form, item);
                if (item == linksitem::fromLine)
                    source.fromLine = value;
                else
                    source.toLine = value;
                // The range is never stored backwards: a first line of 10 with a last line of 5
                // becomes 10 to 10. Only the stored value is adjusted here, not the text in the
                // field.
                if (source.toLine <= source.fromLine) source.toLine = source.fromLine;
            }
            break;
        case linksitem::roleOptions: editColumnRoleOptions(d->chart->rolePattern, &options, 0); break;
        case linksitem::allLines:
        case linksitem::storedLines:
            if (isFormItemChecked(form, linksitem::allLines))
                options |= 0x0004;
            else
                options &= static_cast<uint16_t>(~0x0004);
            break;
        case linksitem::groupMode:
        case linksitem::rescaleRows:
        case linksitem::rescaleColumns:
        case linksitem::rescaleZ:
        case linksitem::titles:
        case linksitem::fullRecalc:
            for (const OptionBox& b : kOptionBoxes) {
                if (b.item != item) continue;
                if (isFormItemChecked(form, item))
                    options |= b.bit;
                else
                    options &= static_cast<uint16_t>(~b.bit);
            }
            break;
        case linksitem::curveSwitch:
            if (column >= 0) {
                LinkColumn& c = d->set.merged[static_cast<size_t>(column)];
                // Bit 1 marks a switched-off curve; the list is filled again because its rows show
                // that mark.
                c.flags = static_cast<int16_t>(isFormItemChecked(form, item) ? (c.flags | 1) : (c.flags & ~1));
                fillLinkList(d);
            }
            break;
        case linksitem::firstSide:
        case linksitem::secondSide:
            if (column >= 0)
                for (const RoleRadio& r : kRoleRadios)
                    if (isFormItemChecked(form, r.item)) setRole(d, column, r.base);
            break;
        default:
            for (const RoleRadio& r : kRoleRadios)
                if (r.item == item && column >= 0) setRole(d, column, r.base);
            break;
    }
    if (selectedColumn(d) >= 0) {
        const uint16_t changed = static_cast<uint16_t>(optionsBefore ^ options);
        // Line choice and group mode decide which columns the set has, so the set is collected
        // again only when one of these two bits changed. The other options leave it and its edits
        // alone.
        if (changed & (0x0004 | 0x0040)) collectAnew(d);
        // Comes after the refreshes above, because updateLinkEntryControls enables the sides and
        // the curve switch by the selected column alone and knows nothing of group mode.
        const bool groupMode = (options & 0x0040) != 0;
        for (int16_t i : {linksitem::curveSwitch, linksitem::firstSide, linksitem::secondSide})
            if (groupMode) enableFormItem(form, i, 0);
        for (const RoleRadio& r : kRoleRadios) enableFormItem(form, r.item, groupMode ? 0 : 1);
        // The selection is asked for again, since collecting anew may have replaced the columns.
        const DataLink* link = linkOf(d, selectedColumn(d));
        const bool linked = !link || !link->fileName || !isNotLinkedName(link->fileName);
        enableFormItem(form, linksitem::showTable, linked ? 1 : 0);
        setLinkFlagItems(d);
    }
    return item;
}

void saveLinks(LinksDialog* d) {
    const ChartDataStore& store = d->chart->dataStore;
    for (int16_t i = 0; i < store.linkCount; ++i) {
        const DataLink& l = store.links[i];
        d->savedLinks.push_back({l.fileName ? l.fileName : "", l.fileName != nullptr, l.firstLine, l.lastLine});
    }
}

// Puts the saved names and ranges back into the links the chart has.
void restoreLinks(LinksDialog* d) {
    ChartDataStore& store = d->chart->dataStore;
    // Bounded by both counts, so a link without a saved entry is left as it is.
    for (int16_t i = 0; i < store.linkCount && static_cast<size_t>(i) < d->savedLinks.size(); ++i) {
        const SavedLink& s = d->savedLinks[static_cast<size_t>(i)];
        DataLink& l = store.links[i];
        char* name = nullptr;
        // If a name cannot be copied, the link keeps its present name and range together, and the
        // next link is tried.
        if (s.hadName && !cloneString(&name, s.name.c_str(), nullptr)) continue;
        freeMem(l.fileName);
        l.fileName = name;
        l.firstLine = s.firstLine;
        l.lastLine = s.lastLine;
    }
}

// Makes the chart's table name a copy of its own of the first link's file name, so each can be
// freed separately. A first link without a name clears it; without links, or when the copy fails,
// the old name stays.
void takeTableName(Chart* chart) {
    const ChartDataStore& store = chart->dataStore;
    if (store.linkCount < 1 || !store.links) return;
    char* name = nullptr;
    if (store.links[0].fileName && !cloneString(&name, store.links[0].fileName, nullptr)) return;
    freeMem(chart->tableName);
    chart->tableName = name;
}

// The name field shows the chart's name as the user sees it (an automatic
// name without its '@' marker); the text it then holds is what an unchanged
// field is compared with.
void showChartName(LinksDialog* d) {
    QplForm* f = formOf(d);
    setFormItemLimit(f, linksitem::chartName, kLinksDialogNameLimit);
    setFormItemText(f, linksitem::chartName, getShownChartName(d->chart));
    // The text is read back from the field and not taken from the chart, because the limit may
    // have shortened it. A long name would otherwise look changed on OK although nobody touched
    // it.
    char shown[kLinksDialogNameLimit + 1] = "";
    getFormItemText(f, linksitem::chartName, shown, sizeof shown);
    d->shownName = shown;
}

// A changed text of the name field becomes the chart's name as typed; an
// unchanged field leaves the stored name as it is (its '@' marker, a name
// longer than the field).
void takeChartName(LinksDialog* d) {
    char name[kLinksDialogNameLimit + 1] = "";
    getFormItemText(formOf(d), linksitem::chartName, name, sizeof name);
    if (d->shownName == name) return;
    char* copy = nullptr;
    if (!cloneString(&copy, name, nullptr)) {
        alertMessage(ids::graph::outOfMemory);
        return;
    }
    freeMem(d->chart->chartName);
    d->chart->chartName = copy;
    // linksDialog can take the name again when the form runs another time; remembering it here
    // spares a second copy of the same text.
    d->shownName = name;
}

} // namespace

int16_t linksDialog(QplWindow* graph, Chart* chart) {
    if (!graph || !chart) return 0;
    DiagramChange change{};
    // The list of affected charts is needed only to begin the change, so it is freed before the
    // result is tested.
    DynArray charts;
    initArray(&charts, sizeof(Chart*));
    appendArrayItem(&charts, &chart);
    const int16_t begun = beginDiagramChange(graph, &change, &charts);
    freeArray(&charts);
    if (!begun) return 0;

    auto d = std::make_unique<LinksDialog>();
    d->graph = graph;
    d->chart = chart;
    // Has to precede the form, because the handler replaces file names in the chart itself. The
    // option word is saved next for the same reason.
    saveLinks(d.get());
    const uint16_t savedOptions = chart->creationOptions;
    if (!collectChartLinks(graph, chart, &d->set)) {
        abandonDiagramChange(graph, &change);
        return 0;
    }
    QplForm* f = &d->form;
    // The handler reaches the dialog only through this pointer and does nothing while it is null.
    // The dialog object therefore has to outlive the form.
    f->userData = d.get();
    if (!openForm(f, "RSCLINKS", kDialogTemplate, linksDialogHandler, kLinksDialogFormFlags)) {
        freeLinkSet(&d->set);
        abandonDiagramChange(graph, &change);
        return 0;
    }
    f->helpId = kDialogHelp;
    clearControlBlock(&d->list);
    attachListControl(&d->list, f, linksitem::list);
    for (int16_t item : {linksitem::curveSwitch, linksitem::firstSide, linksitem::secondSide})
        setFormItemChecked(f, item, 0);
    setFormItemChecked(f, linksitem::roleNone, 1);
    showChartName(d.get());
    // The order matters: filling the list notes the sides and selects a row, and the refreshes
    // below depend on both.
    fillLinkList(d.get());
    const bool chains = (chart->stateFlags & kAxisChains) != 0;
    // The sides in use are noted before the user can change a role; adjustAxesAfterLinks later
    // compares with them. Charts without axis chains skip both steps.
    if (chains) d->sidesBefore = collectUsedSides(&d->set);
    updateLinkButtons(d.get());
    updateLinkEntryControls(d.get());
    setLinkFlagItems(d.get());
    enableFormItem(f, linksitem::roleOptions, (chart->kindFlags & 0x200) ? 0 : 1);

    int16_t result = linksitem::cancel;
    // The form runs until it is cancelled or the set has been applied. If applyLinkSet answers 0
    // for OK, removing data or showing a table, the form comes up again with the edits still in
    // the set. A result other than these leaves without applying and ends in the default case
    // below.
    for (;;) {
        result = runForm(f, linksitem::list);
        if (result == linksitem::cancel || result < 0) break;
        takeChartName(d.get());
        if (result != linksitem::ok && result != linksitem::removeData && result != linksitem::showTable) break;
        if (applyLinkSet(chart, &d->set) != 0) break;
    }
    // Selection, data set and window are all read now, because the list is emptied next and the
    // set is freed before some of them are used.
    const int32_t column = selectedColumn(d.get());
    const int16_t dataSet = column >= 0 ? d->set.merged[static_cast<size_t>(column)].dataSet : -1;
    const bool hasWindow = column >= 0 && sourceOf(d.get(), column) && sourceOf(d.get(), column)->window;
    clearListControl(&d->list);
    closeForm(f);

    // Each thing written past the set is put back: the links from their saved copies, the option
    // word from savedOptions.
    if (result == linksitem::cancel || result < 0) {
        freeLinkSet(&d->set);
        restoreLinks(d.get());
        abandonDiagramChange(graph, &change);
        chart->creationOptions = savedOptions;
        return 0;
    }
    takeTableName(chart);
    int16_t changed = 0;
    switch (result) {
        case linksitem::ok:
            // Reads the merged columns, so it has to come before freeLinkSet.
            if (chains) adjustAxesAfterLinks(chart, &d->set, d->sidesBefore);
            freeLinkSet(&d->set);
            commitDiagramChange(graph, &change, 0);
            takeTableName(chart);
            changed = 1;
            break;
        case linksitem::removeData: {
            // Without a selected column there is no data set to remove, and the change is dropped.
            if (column < 0) {
                freeLinkSet(&d->set);
                abandonDiagramChange(graph, &change);
                break;
            }
            if (chains) adjustAxesAfterLinks(chart, &d->set, d->sidesBefore);
            // The data set number was read from the set earlier, so the call needs only the chart.
            // Its answer decides between commit and abandon.
            const int16_t removed = removeDataLink(chart, dataSet);
            freeLinkSet(&d->set);
            if (removed) {
                commitDiagramChange(graph, &change, 0);
                // The table name is taken again, as the removal may have changed which link comes
                // first.
                takeTableName(chart);
                changed = 1;
            } else {
                abandonDiagramChange(graph, &change);
            }
            break;
        }
        case linksitem::showTable:
            // A table can be shown only for a column whose source had a window when the form
            // ended. Otherwise the change is abandoned, even though the set was applied.
            if (column >= 0 && hasWindow) {
                if (chains) adjustAxesAfterLinks(chart, &d->set, d->sidesBefore);
                takeTableName(chart);
                freeLinkSet(&d->set);
                int16_t wasOpen = 0;
                openLinkedTable(graph, chart, dataSet, 0, &wasOpen);
                commitDiagramChange(graph, &change, 0);
                changed = 1;
            } else {
                freeLinkSet(&d->set);
                abandonDiagramChange(graph, &change);
            }
            break;
        default:
            freeLinkSet(&d->set);
            abandonDiagramChange(graph, &change);
            break;
    }
    return changed;
}
