// The settings page of table charts.
#include "chart/dialogs/tablechartpage.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/panelcaption.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingspage.h"
#include "chart/model/chartpartids.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/formitems.h"
#include "graph/editor/styles/fillpatterndialog.h"
#include "graph/editor/units.h"
#include "graph/model/elementgeometry.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "resources/stringids.h"
#include "text/markuptag.h"
#include "views/colourdialog.h"

namespace {

namespace ti = tableitem;
namespace tb = tablelayoutbit;
namespace cf = curvefield;

constexpr int kTableChartPageTemplate = 24;
constexpr int16_t kTableChartPageHelpPanel = 26060;
// Five significant digits: a size of 12.34567 is shown as 12.346, and showSize hands that rounded
// value on as the page's own.
constexpr const char* kSizeFormat = "%-.5g";
constexpr double kLargest = 600;                                // cm
constexpr uint32_t kColumnShown = 0x40, kAlternate = 0x4000000; // ChartCurve::options5
constexpr int16_t kTableChartPageAllFillKinds = 31;
constexpr int kTableChartPageNameLength = 35;

TablePageState* stateOfTableChartPage(QplForm* form) { return static_cast<TablePageState*>(form->userData); }
uint32_t flagsOfTableChartPage(const TableChartLayout& t) { return static_cast<uint32_t>(t.flags); }

// These four accessors return references into the layout, so an assignment such as totalWidth(t) =
// x changes the layout handed in, be it the chart's or the record's copy.
double& minRowHeight(TableChartLayout& t) { return t.values[0]; }
double& minColumnWidth(TableChartLayout& t) { return t.values[1]; }
double& totalWidth(TableChartLayout& t) { return t.values2[0]; }
double& totalHeight(TableChartLayout& t) { return t.values2[1]; }

const GraphDocument* documentOfTableChartPage(QplWindow* window) { return window ? graphDocumentOf(window) : nullptr; }
// Without a window or a document there is no current unit, and the value stays in centimetres.
double toShown(QplWindow* window, double cm) {
    const GraphDocument* d = documentOfTableChartPage(window);
    return d ? cmToCurrentUnit(d, cm) : cm;
}

// Shows a size and reads it back in centimetres: the value the page keeps
// has the precision shown.
double showSize(QplForm* form, int16_t item, QplWindow* window, double cm) {
    // The round trip lets an entry the user has not touched read back equal to the kept value.
    // checkSizes and writeLayout compare with != and rely on this to tell an edit from mere
    // rounding.
    showLength(form, item, kSizeFormat, window, cm);
    return readLength(form, item, window);
}

// The last accepted value back into the item after a refusal.
int16_t refuseSize(QplForm* form, int16_t item, QplWindow* window, StringId id, double accepted) {
    // The result 0 is passed straight on by the three size checks as their own refusal; the page's
    // accepted value is not touched.
    alertMessage(id);
    showLength(form, item, kSizeFormat, window, accepted);
    return 0;
}

// Picks the name in falling order: the fixed text for all columns (curve 0), the fixed text for
// the header, the column's own name from the data, then a made-up name. The string name is
// declared outside the branches because text may point into it until the item is set.
void showColumnName(QplForm* form, const TablePageState* p, int16_t curveId) {
    const char* text = nullptr;
    std::string name;
    if (curveId == 0)
        text = getResString(ids::analysis::allColumnsName);
    else if (!p->realColumn)
        text = getResString(ids::analysis::headerColumnName);
    if (!text) {
        const ChartDataStore& store = p->chart->dataStore;
        // The column number is tested against the store before it is used as an index; a negative
        // number or a missing name array leads to the made-up name.
        const int32_t column = p->curve->yColumn;
        const char* raw =
            store.columnNames && column >= 0 && column <= store.columns ? store.columnNames[column] : nullptr;
        if (raw && *raw) {
            // The conversion may give null or the very pointer it was given, so the result is
            // freed just when it is a separate string. The text is copied into name before that.
            char* plain = markupToPlainText(raw);
            name = plain ? plain : raw;
            if (plain && plain != raw) freeMem(plain);
            // Cuts at the first line break, then to 35 chars. A name that starts with a line break
            // becomes empty here and gets the fallback below.
            name = name.substr(0, name.find_first_of("\r\n")).substr(0, kTableChartPageNameLength);
        }
        // With a header column, slot 2 without a name is called by the row names text; other slots
        // are numbered, so slot 5 gives "id5" followed by the word for column.
        if (name.empty()) {
            const bool header = flagsOfTableChartPage(p->chart->tableLayout) & tb::headerColumn;
            if (p->index == 2 && header) {
                const char* rows = getResString(ids::analysis::rowNamesColumnName);
                name = rows ? rows : "";
            } else {
                const char* word = getResString(ids::analysis::columnWord);
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "id%d %s", p->index, word ? word : "");
                name = buffer;
            }
        }
        text = name.c_str();
    }
    setFormItemText(form, ti::columnName, text ? text : "");
}

// The data columns the table shows (the curves shown).
int32_t countShownColumns(const Chart* chart) {
    // Counting starts at slot 1, so slot 0 never adds to the number. The header column is not
    // included either; editTableChartSettings adds it.
    int32_t count = 0;
    for (int n = 1; n < kChartSlotCount; ++n)
        if (chart->slots[n].options5 & kColumnShown) ++count;
    return count;
}

// The width the column may reach when coupled (the narrowest width, and
// what the column and the next one have above it), and whether it is the
// only shown column.
void measureColumns(TablePageState* p) {
    // The walk runs down from slot 32 and stops at the column itself, so count covers this column
    // and the shown ones after it. It is 1 for the last shown column too, and updateTableItems
    // then disables the coupling switch.
    int32_t count = 0;
    p->available = 0;
    for (int16_t n = 32; n >= p->index && n >= 0; --n) {
        const ChartCurve& slot = p->chart->slots[n];
        if (!(slot.options5 & kColumnShown)) continue;
        ++count;
        // The extent is negative for a coupled width, hence fabs. With a narrowest width of 1, a
        // column of 3 and a next one of 4, the sum is 2 + 3, and the 1 added after the loop makes
        // 6: the next column would still keep its 1.
        if (n <= p->index + 1) p->available += std::fabs(slot.shapeValues[cf::curveExtent]) - p->minColumnWidth;
    }
    p->available += p->minColumnWidth;
    p->single = flag(count == 1);
}

void setUpItems(QplForm* form, TablePageState* p, int16_t curveId) {
    const TableChartLayout& t = p->chart->tableLayout;
    const uint32_t flags = flagsOfTableChartPage(t);
    setFormItemChecked(form, ti::coupled, p->coupled);
    // Both switches start on, matching alignOn and fillsOn in the page state, which were set
    // before this call.
    setFormItemChecked(form, ti::alignOn, 1);
    setFormItemChecked(form, ti::fillsOn, 1);
    const int16_t align = p->font.charStyle.alignment;
    setFormItemChecked(form, ti::left, flag(align == 1));
    setFormItemChecked(form, ti::centred, flag(align == 2));
    setFormItemChecked(form, ti::right, flag(align == 4));
    setFormItemChecked(form, ti::alternate, flag(p->curve->options5 & kAlternate));
    setFormItemChecked(form, ti::fontsSilently, flag(flags & tb::fontsSilently));
    // Of the two position bits the top one wins: with both set, top is checked and bottom is not.
    // With neither set the texts are in the middle, and writeLayout stores the middle the same
    // way.
    setFormItemChecked(form, ti::top, flag(flags & tb::textsAtTop));
    setFormItemChecked(form, ti::middle, flag(!(flags & (tb::textsAtTop | tb::textsAtBottom))));
    setFormItemChecked(form, ti::bottom, flag(!(flags & tb::textsAtTop) && (flags & tb::textsAtBottom)));
    setFormItemChecked(form, ti::allColumns, flag(curveId == 0));
    setFormItemInt(form, ti::tolerance, p->lastNumber);
    const int16_t units[] = {ti::totalWidthUnit, ti::totalHeightUnit, ti::widthUnit, -1};
    showUnitNames(form, p->window, units);
}

void editTableChartPageFill(QplForm* form, TablePageState* p, FillStyleEntry* fill, int16_t item) {
    const GraphDocument* d = documentOfTableChartPage(p->window);
    // The dialog works directly on the page's fill and colour model. When it is not confirmed,
    // nothing needs redrawing.
    if (!editFillPattern(&p->colourModel, d ? d->unit : 0, fill, kTableChartPageAllFillKinds)) return;
    redrawFormItem(form, item);
}

bool isSizeEntry(int16_t item) {
    return item == ti::totalWidth || item == ti::columnWidth || item == ti::totalHeight || item == ti::tolerance;
}

// The sizes typed since the last item handled; -1 after a refusal.
int16_t checkSizes(QplForm* form, TablePageState* p) {
    const double width = readLength(form, ti::totalWidth, p->window);
    const double column = readLength(form, ti::columnWidth, p->window);
    const double height = readLength(form, ti::totalHeight, p->window);
    // The total width goes first and an accepted one switches the column width off, so when both
    // were typed the total decides. An accepted column width in turn switches the total off, as
    // the one follows from the other.
    if (p->totalActive && width != p->totalWidth) {
        if (!checkTotalWidth(p->window, form, p, width)) return -1;
        if (!p->widthChanged) p->widthActive = 0;
    }
    if (p->widthActive && column != p->columnWidth) {
        if (!checkColumnWidth(p->window, form, p, column)) return -1;
        p->totalActive = 0;
    }
    if (height != p->totalHeight && !checkTotalHeight(p->window, form, p, height)) return -1;
    const int32_t number = getFormItemInt(form, ti::tolerance);
    // A number outside 0 to 99 is replaced without a message: 120 typed over 5 becomes 5 again.
    // Reading the item once more then serves both cases.
    if (number < 0 || number > 99) setFormItemInt(form, ti::tolerance, p->lastNumber);
    p->lastNumber = static_cast<int16_t>(getFormItemInt(form, ti::tolerance));
    return 0;
}

void showLiveTexts(QplForm* form, TablePageState* p) {
    char text[96] = "";
    // The available width limits a coupled column alone; otherwise the empty text clears what was
    // shown before.
    if (p->widthActive && p->coupled) {
        char unit[64] = "";
        if (const GraphDocument* d = documentOfTableChartPage(p->window)) getCurrentUnitName(d, unit);
        std::snprintf(text, sizeof text, "%-.5g %s", toShown(p->window, p->available), unit);
    }
    setFormItemText(form, ti::available, text);
    setFormItemNumber(form, ti::narrowest, kSizeFormat, toShown(p->window, p->minColumnWidth));
    setFormItemNumber(form, ti::lowest, kSizeFormat, toShown(p->window, p->minRowHeight));
}

// Carries over just the groups the user changed or left switched on, so the other columns keep
// their own font, alignment or fills where the group is off.
void copyColumnStyle(ChartCurve* to, const ChartCurve& from, const TablePageState& p) {
    ChartTextStyle& style = to->valueLabels.style;
    const ChartTextStyle& source = from.valueLabels.style;
    if (p.fontChanged) {
        style.charStyle.font = source.charStyle.font;
        style.charStyle.size = source.charStyle.size;
        style.charStyle.colour = source.charStyle.colour;
        style.flags = source.flags;
    }
    if (p.alignOn) style.charStyle.alignment = source.charStyle.alignment;
    if (p.fillsOn) {
        to->fill2 = from.fill2;
        to->fill3 = from.fill3;
    }
}

void writeColumn(QplForm* form, TablePageState* p, ChartCurve* edited) {
    // Left is the value when neither of the other two is checked. The numbers 1, 2 and 4 are those
    // setUpItems reads.
    int16_t align = 1;
    if (checked(form, ti::centred)) align = 2;
    if (checked(form, ti::right)) align = 4;
    // Alternation is written whether or not the fills are switched on.
    setBit(&edited->options5, kAlternate, checked(form, ti::alternate));
    ChartTextStyle& style = edited->valueLabels.style;
    if (p->fontChanged) {
        style.charStyle.font = p->font.charStyle.font;
        style.charStyle.size = p->font.charStyle.size;
        style.charStyle.colour = p->font.charStyle.colour;
        style.flags = p->font.flags;
    }
    if (p->alignOn) style.charStyle.alignment = align;
    if (p->fillsOn) {
        // The numbering is shifted by one: the page's fill1 and fill2 are the curve's fill2 and
        // fill3, as they were loaded at opening.
        edited->fill2 = p->fill1;
        edited->fill3 = p->fill2;
    }
}

void writeLayout(QplForm* form, TablePageState* p, TableChange* change, ChartCurve* edited, bool all) {
    TableChartLayout& t = change->layout;
    uint32_t flags = flagsOfTableChartPage(t);
    setBit(&flags, tb::fontsSilently, checked(form, ti::fontsSilently));
    // A size that still equals the one shown at opening is not written. The chart thus keeps its
    // unrounded value, and OK without edits does not mark the size as set.
    if (p->totalWidth != p->shownWidth) {
        flags |= tb::widthSet;
        totalWidth(t) = p->totalWidth;
    }
    if (p->totalHeight != p->shownHeight) {
        flags |= tb::heightSet;
        totalHeight(t) = p->totalHeight;
    }
    double& extent = edited->shapeValues[cf::curveExtent];
    if (p->realColumn && p->widthActive && p->columnWidth != p->shownColumn) {
        if (p->coupled) {
            // The sign carries the coupling: a coupled column of 3 cm is stored as -3, a free one
            // as 3. Readers of the width therefore take the absolute value.
            extent = -p->columnWidth;
        } else {
            extent = p->columnWidth;
            // A free width for all columns fixes the total as well and replaces the one written
            // above: 4 columns of 2.5 cm, the header column counted in, give 10 cm.
            if (all) totalWidth(t) = p->columnCount * p->columnWidth;
        }
        flags |= tb::widthSet | tb::columnWidthSet;
    }
    // The old position and coupling bits are cleared first, since the lines below only set bits;
    // otherwise a change from top to middle would have no effect.
    flags &= ~(tb::textsAtTop | tb::textsAtBottom | tb::coupled);
    if (checked(form, ti::top))
        flags |= tb::textsAtTop;
    else if (checked(form, ti::bottom))
        flags |= tb::textsAtBottom;
    if (p->coupled) flags |= tb::coupled;
    t.flags = static_cast<int32_t>(flags);
    t.word = p->lastNumber;
}

} // namespace

int16_t exchangeTableValues(SettingsChange* record, Chart* chart, int16_t direction) {
    // The cast relies on head being the first member of TableChange. Direction 0 fills the record
    // from the chart; any other direction swaps, so the record then holds the chart's former
    // layout and the next swap brings it back.
    auto* r = reinterpret_cast<TableChange*>(record);
    if (direction == 0)
        r->layout = chart->tableLayout;
    else
        std::swap(r->layout, chart->tableLayout);
    return 1;
}

int16_t beginTableChange(QplWindow* window, TableChange* record, Chart* chart, ChartCurve* target, int16_t wholeSet) {
    // The size covers the whole record, layout included, not just its head. The layout is copied
    // from the chart before the change begins, so that writeLayout edits a complete layout.
    record->head.recordSize = static_cast<int32_t>(sizeof(TableChange));
    record->head.exchange = exchangeTableValues;
    record->head.release = nullptr; // the layout owns nothing
    exchangeTableValues(&record->head, chart, 0);
    return beginSettingsChange(window, &record->head, chart, target, wholeSet);
}

int16_t checkTotalWidth(QplWindow* window, QplForm* form, TablePageState* page, double value) {
    // The negated comparisons also refuse a value that is not a number. The lower bound is
    // exclusive: with 4 columns and a narrowest width of 1.5 cm, 6 is refused and 6.1 accepted.
    if (!(value > page->columnCount * page->minColumnWidth) || !(value < kLargest))
        return refuseSize(form, ti::totalWidth, window, ids::analysis::tableWidthRefused, page->totalWidth);
    page->totalWidth = value;
    return 1;
}

int16_t checkTotalHeight(QplWindow* window, QplForm* form, TablePageState* page, double value) {
    // The same open range as for the width, with the header row counted among the rows.
    if (!(value > page->rowCount * page->minRowHeight) || !(value < kLargest))
        return refuseSize(form, ti::totalHeight, window, ids::analysis::tableHeightRefused, page->totalHeight);
    page->totalHeight = value;
    return 1;
}

int16_t checkColumnWidth(QplWindow* window, QplForm* form, TablePageState* page, double value) {
    // When coupled, a width equal to the available one is still accepted, whereas the narrowest
    // width itself is refused.
    if (!(value > page->minColumnWidth) || !(value < kLargest) || (page->coupled && value > page->available))
        return refuseSize(form, ti::columnWidth, window, ids::analysis::columnWidthRefused, page->columnWidth);
    if (!page->coupled && !page->widthChanged) {
        // The first accepted free width moves the total by the difference: a total of 20 with the
        // column going from 3 to 4 becomes 21. This must come before columnWidth takes the new
        // value.
        page->totalWidth += value - page->columnWidth;
        showLength(form, ti::totalWidth, kSizeFormat, window, page->totalWidth);
        page->widthChanged = 1;
    }
    page->columnWidth = value;
    return 1;
}

void updateTableItems(QplForm* form, TablePageState* p) {
    for (int16_t item : {ti::alternate, ti::firstFillLabel, ti::firstFill, ti::secondFillLabel, ti::secondFill})
        enableFormItem(form, item, p->fillsOn);
    // Narrows what the loop above has just set: the second fill also needs alternation. The
    // available width is treated likewise further down, so these calls have to stay after their
    // loops.
    enableFormItem(form, ti::secondFill, flag(p->fillsOn && checked(form, ti::alternate)));
    for (int16_t item : {ti::left, ti::centred, ti::right}) enableFormItem(form, item, p->alignOn);
    for (int16_t item : {ti::widthLabel, ti::columnWidth, ti::widthUnit, ti::availableLabel, ti::available})
        enableFormItem(form, item, p->widthActive);
    enableFormItem(form, ti::coupled, flag(!p->single && p->widthActive));
    enableFormItem(form, ti::allColumns, p->realColumn);
    enableFormItem(form, ti::totalWidth, p->totalActive);
    enableFormItem(form, ti::available, flag(p->totalActive && p->widthActive));
    // The previews are painted differently when disabled, so they are redrawn after the enabling
    // is settled.
    redrawFormItem(form, ti::firstFill);
    redrawFormItem(form, ti::secondFill);
}

int16_t tablePageItemChanged(QplForm* form, int16_t item) {
    TablePageState* p = stateOfTableChartPage(form);
    // The page is opened with this callback before its user data is set; until then items pass
    // through unchanged.
    if (!p) return item;
    int16_t result = item;
    switch (item) {
        case ti::coupled: p->coupled = flag(checked(form, ti::coupled)); break;
        case ti::fillsOn: p->fillsOn = flag(checked(form, ti::fillsOn)); break;
        case ti::alignOn: p->alignOn = flag(checked(form, ti::alignOn)); break;
        case ti::textStyle: {
            ColourModelPair model{p->colourModel, 1};
            if (editTextStyleFont(&model, &p->font)) p->fontChanged = 1;
            // -1 takes the place of the item number when a dialog was handled here or a size was
            // refused; a refused size thus keeps OK from being reported.
            result = -1;
            break;
        }
        case ti::firstFill:
            editTableChartPageFill(form, p, &p->fill1, item);
            result = -1;
            break;
        case ti::secondFill:
            editTableChartPageFill(form, p, &p->fill2, item);
            result = -1;
            break;
        default: break;
    }
    // An entry reports every change of its text: the sizes are checked when
    // the user turns to any other item (OK among them), not while typing.
    if (p->live && !isSizeEntry(item) && item != p->lastItem) {
        // Remembering the item stops a second check on the same item. Typing a width and pressing
        // OK runs the check once; after a refusal, typing again sets lastItem back to the entry
        // below, so the next OK is checked anew.
        p->lastItem = item;
        if (checkSizes(form, p) < 0) result = -1;
    }
    if (isSizeEntry(item)) p->lastItem = item;
    if (p->live) showLiveTexts(form, p);
    updateTableItems(form, p);
    return result;
}

int drawFillPreview(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    if (!userData) return 0;
    const FillStyleEntry& fill = *static_cast<const FillStyleEntry*>(userData);
    FillAttr attr = toFillAttr(fill);
    // A disabled preview, or a fill of kind 0, is drawn with the default fill in a system colour
    // instead of the working fill.
    if ((item->state & itemstate::disabled) || fill.kind == 0) {
        attr = kDefaultFillAttr;
        getSystemColour(1, &attr.colour);
    }
    setFillAttr(vgc, attr);
    // The box is inset from the item: for an item 40 wide and 20 high at 0, 0 its corners are 2, 0
    // and 37, 13.
    drawBox(vgc, CornerBox{x + 2, y, x + item->w - 3, y + item->h - 7});
    return 1;
}

// Loads the working values from the chart and the curve, runs the page on them, and builds the
// undoable change after OK. The chart is not written before that, so the early returns have
// nothing to restore.
int16_t editTableChartSettings(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    TableChartLayout& t = chart->tableLayout;
    const uint32_t flags = flagsOfTableChartPage(t);
    TablePageState p{};
    p.window = window;
    p.chart = chart;
    p.curve = curve;
    p.index = mapCurveIdToIndex(curveId);
    // With a header row, slot 1 is the header and has no width to edit and no offer to apply it to
    // all columns.
    p.realColumn = flag(!((flags & tb::headerRow) && p.index == 1));
    p.font = curve->valueLabels.style;
    p.fill1 = curve->fill2;
    p.fill2 = curve->fill3;
    p.alignOn = p.fillsOn = 1;
    p.coupled = flag(flags & tb::coupled);
    p.minColumnWidth = minColumnWidth(t);
    p.minRowHeight = minRowHeight(t);
    // The header column and header row take up space too: 3 shown columns with a header column
    // count as 4 in the smallest total width.
    p.columnCount = countShownColumns(chart) + ((flags & tb::headerColumn) ? 1 : 0);
    p.rowCount = chart->dataStore.rows + ((flags & tb::headerRow) ? 1 : 0);
    p.lastNumber = t.word;
    const GraphDocument* document = documentOfTableChartPage(window);
    p.colourModel = document ? document->colourModel : int16_t{0};
    QplForm form{};
    if (!openSettingsPage(&form, kTableChartPageTemplate, tablePageItemChanged, kTableChartPageHelpPanel,
                          ids::analysis::kindTable, chart, curve, curve->yColumn, p.index))
        return 0;
    form.userData = &p;
    // The previews get the addresses of the working fills, so a redraw shows an edited fill at
    // once. The state p must live until the form is closed.
    setFormItemCallbacks(&form, ti::firstFill, drawFillPreview, nullptr, &p.fill1);
    setFormItemCallbacks(&form, ti::secondFill, drawFillPreview, nullptr, &p.fill2);
    // The sizes as shown; the chart keeps its own until OK changes them.
    p.totalWidth = p.shownWidth = showSize(&form, ti::totalWidth, window, totalWidth(t));
    p.totalHeight = p.shownHeight = showSize(&form, ti::totalHeight, window, totalHeight(t));
    p.columnWidth = p.shownColumn =
        showSize(&form, ti::columnWidth, window, std::fabs(curve->shapeValues[cf::curveExtent]));
    showColumnName(&form, &p, curveId);
    measureColumns(&p);
    setUpItems(&form, &p, curveId);
    p.widthActive = flag(curveId != 0 && p.realColumn);
    p.totalActive = 1;
    // Until here live is 0, so a callback during the filling neither checks sizes nor writes the
    // live texts. The call with item 0 below then brings texts and enabling into their first
    // state.
    p.live = 1;
    p.lastItem = -1;
    tablePageItemChanged(&form, 0);
    if (runForm(&form, ti::totalWidth) != ti::ok) {
        closeForm(&form);
        return 0;
    }
    const bool all = checked(&form, ti::allColumns) || curveId == 0;
    TableChange change{};
    // The whole curve set: the copies to the other columns lie inside the
    // one step.
    if (!beginTableChange(window, &change, chart, &chart->templateCurve, 1)) {
        closeForm(&form);
        return 0;
    }
    // For all columns the edits go to the working curve and are spread to the slots below;
    // otherwise they go straight to the one slot.
    ChartCurve* edited = all ? workingCurve(&change.head.curves) : workingSlot(&change.head.curves, p.index);
    // Both writers read the form's items and so must run before it is closed.
    writeColumn(&form, &p, edited);
    writeLayout(&form, &p, &change, edited, all);
    closeForm(&form);
    if (GraphDocument* d = window ? graphDocumentOf(window) : nullptr) d->colourModel = p.colourModel;
    if (all) {
        // The copying starts at slot 2, leaves out columns that are not shown, and goes to the
        // working slots, so one undo takes back every column.
        for (int16_t n = 2; n < kChartSlotCount; ++n) {
            ChartCurve* slot = workingSlot(&change.head.curves, n);
            if (!(slot->options5 & kColumnShown)) continue;
            if (p.widthActive && !p.coupled) slot->shapeValues[cf::curveExtent] = edited->shapeValues[cf::curveExtent];
            setBit(&slot->options5, kAlternate, edited->options5 & kAlternate);
            copyColumnStyle(slot, *edited, p);
        }
    }
    return commitSettingsChange(window, &change.head, 0) ? 1 : 0;
}
