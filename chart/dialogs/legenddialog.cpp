// The legend dialog: a notebook of the legend page, the arrangement page
// and, on charts whose markers are coloured by value, the colour scale
// page. The pages edit working copies; OK writes them into a snapshot of
// the legend state, which becomes one undo step.
#include "chart/dialogs/legenddialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "chart/dialogs/numberforms.h"
#include "chart/dialogs/panelcaption.h"
#include "chart/dialogs/partdispatch.h"
#include "chart/dialogs/snapshotchange.h"
#include "chart/layout/colourscale.h"
#include "chart/layout/numbertext.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "framework/windows/notebookpages.h"
#include "framework/windows/pointers.h"
#include "graph/editor/boxsize.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/styles/fillpatterndialog.h"
#include "graph/editor/units.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "platform/win/controls.h"
#include "platform/win/queue.h"
#include "resources/stringids.h"
#include "views/colourdialog.h"

namespace {

namespace bi = legendbookitem;
namespace li = legendboxitem;
namespace pi = legendplaceitem;
namespace ci = colourscaleitem;
namespace lb = legendbit;

// Runs a modal notebook whose pages share one LegendDialog, reached through each form's user data.
// Item handlers copy switches into the working box and font as the user clicks, and keep the
// pages' enabling in step with each other. After OK the still open forms are read into a snapshot
// of the legend state, then closed, and the snapshot is handed on as an undoable change or applied
// directly. Cancel drops the working copies, so the chart's legend stays as it was.
constexpr const char* kLegendDialogResource = "RSCLETT";
constexpr int kLegendDialogBookTemplate = 1;
constexpr int16_t kLegendDialogFormFlags = 5; // titled, centred
constexpr int16_t kFirstVersionWithDialog = 43;
constexpr int16_t kLegendDialogAllFillKinds = 31;
constexpr int16_t kEqualWidths = 0x0001;            // ChartTextStyle::flags of the legend font
constexpr uint32_t kPieTexts = 0x2;                 // Chart::kindFlags: the sector texts are offered
constexpr uint32_t kColourMarkersByValue = 0x20000; // Chart::kindFlags: the colour scale page
constexpr uint32_t kTemplateOnly = 0x1000000;       // Chart::kindFlags: the legend cannot be switched off
constexpr int16_t kAutoLegendLayout = 0x04;         // Chart::groupSwitches: the legend is laid out whole
constexpr uint32_t kKeptOnOk = 0xFF3F01FF;          // flag bits the legend page does not set
constexpr double kLeastGap = -100.0;
constexpr int16_t kLeastLineSpacing = 110, kMostLineSpacing = 500;
constexpr int kPageCount = 3;

// What one notebook page is built from. The index of an entry in the table below is also the
// page's index in LegendDialog::pages.
struct LegendDialogPageEntry {
    int templateIndex;
    int16_t helpId;
    QplFormCallback handler;
};

// Declared ahead because the page table takes their addresses, while their bodies need the helpers
// that follow it.
int16_t onLegendLayoutItem(QplForm* page, int16_t item);
int16_t onLegendPlaceItem(QplForm* page, int16_t item);
int16_t onColourScaleItem(QplForm* page, int16_t item);

// The colour scale page has to stay last: a chart without it gets the first kPageCount - 1
// entries.
constexpr LegendDialogPageEntry kLegendDialogPages[kPageCount] = {
    {2, 21617, onLegendLayoutItem},
    {3, 21618, onLegendPlaceItem},
    {5, 21630, onColourScaleItem},
};
constexpr int16_t kBoxPage = 0, kPlacePage = 1, kScalePage = 2;

// What the forms of the running dialog share.
struct LegendDialog {
    QplWindow* window = nullptr;
    Chart* chart = nullptr;
    ChartValueBox box{};        // the legend box being edited
    ChartTextStyle font{};      // the legend font being edited
    ShortNumberFormat format{}; // the result number format being edited
    ListBoxBlock alignList{};
    QplForm book{};
    QplForm pages[kPageCount]{};
    // Grows as pages are added; pageOf reports a page at or beyond this count as missing.
    int16_t pageCount = 0;
    // Taken from the chart at the start. Without it, OK leaves side, order and gaps as they are in
    // the snapshot and gives no warning.
    bool autoLayout = false;
    // Index 0 is the column gap and index 1 the row gap, as in the box's values2.
    char gapText[2][32]{}; // the gaps as the arrangement page showed them
};

// Global: the page the dialog opens on next, for the program run.
int16_t gPageShown = 0;
// Global: the dialog that runs now (modal, so at most one).
LegendDialog* gLegendDialogRunning = nullptr;

LegendDialog& dialogOf(QplForm* form) { return *static_cast<LegendDialog*>(form->userData); }
// Null for a page that was not added or is not open, so callers test the result for the pages that
// may be missing.
QplForm* pageOf(LegendDialog& d, int16_t order) {
    return order < d.pageCount && d.pages[order].open ? &d.pages[order] : nullptr;
}
// The legend's switches are kept in the box's value1. The result is a reference, so changing it
// changes the box itself.
uint32_t& flagsOf(ChartValueBox& box) { return reinterpret_cast<uint32_t&>(box.value1); }
bool checkedLegendDialog(QplForm* form, int16_t item) { return form && isFormItemChecked(form, item) != 0; }
void check(QplForm* form, int16_t item, bool on) { setFormItemChecked(form, item, on ? 1 : 0); }
void enable(QplForm* form, int16_t item, bool on) { enableFormItem(form, item, on ? 1 : 0); }
void setLegendDialogBit(uint32_t& flags, uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }
void setBit16(int16_t& flags, int16_t bit, bool on) { flags = static_cast<int16_t>(on ? flags | bit : flags & ~bit); }

GraphDocument* documentOfLegendDialog(const LegendDialog& d) { return graphDocumentOf(d.window); }
// Without a document the value stays in centimetres, which matches the "cm" that showUnitName
// falls back to.
double cmToShown(const LegendDialog& d, double cm) {
    const GraphDocument* doc = documentOfLegendDialog(d);
    return doc ? cmToCurrentUnit(doc, cm) : cm;
}
double shownToCm(const LegendDialog& d, double value) {
    const GraphDocument* doc = documentOfLegendDialog(d);
    return doc ? currentUnitToCm(doc, value) : value;
}
void showUnitName(const LegendDialog& d, QplForm* form, int16_t item) {
    char name[64] = "cm";
    if (const GraphDocument* doc = documentOfLegendDialog(d)) getCurrentUnitName(doc, name);
    setFormItemText(form, item, name);
}
// A typed number; what is no number counts as 0.
double readNumber(QplForm* form, int16_t item) {
    const double v = getFormItemNumber(form, item);
    return std::isfinite(v) ? v : 0.0;
}

// The fill kind of the entries' boxes; their outline is drawn with the
// kinds 1 and 4.
void setTextBoxFill(ChartTextStyle* font, uint8_t kind) {
    font->background.kind = kind;
    const unsigned mode = kind == 1 || kind == 4 ? 1u : 0u;
    const uint16_t p = font->frame.packed;
    // Rebuilds the packed word with the line's styles and type as they were and only the mode
    // replaced. The end style is shifted down by 2 because pack takes it as a plain value.
    font->frame.packed =
        linebits::pack(p & linebits::startStyleMask, (p & linebits::endStyleMask) >> 2, linebits::lineType(p), mode);
}
bool outlinedFill(const ChartTextStyle& font) { return font.background.kind == 1 || font.background.kind == 4; }

void editLegendDialogFill(LegendDialog& d, FillStyleEntry* target) {
    GraphDocument* doc = documentOfLegendDialog(d);
    // The fill dialog works on a copy, so leaving it without confirming keeps the target's fill.
    FillStyleEntry fill = *target;
    int16_t model = doc ? doc->colourModel : 0;
    if (editFillPattern(&model, doc ? doc->unit : 0, &fill, kLegendDialogAllFillKinds)) {
        *target = fill;
        // The colour model goes into the document as soon as the fill is confirmed, not with the
        // legend dialog's OK.
        if (doc) doc->colourModel = model;
    }
}

void editTextBoxSize(LegendDialog& d) {
    ChartTextStyle& f = d.font;
    int32_t width = f.margin, height = f.storedValue, factor = f.charStyle.lineSpacing;
    // The dialog's switch is the inverse of the flag: kEqualWidths set gives 0. Results 0 and 1
    // are translated back below, and any other value leaves the flag alone.
    int16_t on = (f.flags & kEqualWidths) ? 0 : 1;
    if (!editBoxSize(documentOfLegendDialog(d), &width, &height, &on, &factor, 1)) return;
    f.margin = width;
    f.storedValue = height;
    f.charStyle.lineSpacing = factor;
    if (on == 0) setBit16(f.flags, kEqualWidths, true);
    if (on == 1) setBit16(f.flags, kEqualWidths, false);
}

// The buttons of the legend page; true when the item was one of them.
bool runBoxButton(LegendDialog& d, int16_t item) {
    switch (item) {
        case li::boxOutline: editChartLine(d.window, &d.box.frame, 1); return true;
        case li::boxFill: editLegendDialogFill(d, &d.box.fill); return true;
        case li::textOutline: editChartLine(d.window, &d.font.frame, 1); return true;
        case li::textFill: editLegendDialogFill(d, &d.font.background); return true;
        case li::textSize: editTextBoxSize(d); return true;
        case li::font: {
            GraphDocument* doc = documentOfLegendDialog(d);
            ColourModelPair model{doc ? doc->colourModel : int16_t{0}, 1};
            editTextStyleFont(&model, &d.font);
            return true;
        }
        case li::alignment: {
            const int32_t position = getListBoxSelection(&d.alignList);
            // List positions 0, 1 and 2 stand for the alignment values 1, 2 and 4; setUpBoxPage
            // does the reverse when it selects the entry.
            d.font.charStyle.alignment = position == 0 ? 1 : position == 1 ? 2 : 4;
            return true;
        }
        default: return false;
    }
}

// Reads all switches again whatever item was hit, so the working flags follow the page even when
// the call comes from the set-up. Buttons are run after that, and the enabling of the text
// switches is settled last.
int16_t onLegendLayoutItem(QplForm* page, int16_t item) {
    LegendDialog& d = dialogOf(page);
    uint32_t& flags = flagsOf(d.box);
    setLegendDialogBit(flags, lb::off, checkedLegendDialog(page, li::off));
    setLegendDialogBit(flags, lb::boxed, checkedLegendDialog(page, li::boxed));
    setLegendDialogBit(flags, lb::insideSectors, checkedLegendDialog(page, li::insideSectors));
    setLegendDialogBit(flags, lb::besideSectors, checkedLegendDialog(page, li::besideSectors));
    // Has to run before the textsOnly bit is updated, because it looks for the moment the switch
    // goes off: the bit is still set while the item is no longer checked. The outlined fill that
    // came with the coloured boxes is then removed.
    if (!checkedLegendDialog(page, li::textsOnly) && (flags & lb::textsOnly) && (flags & lb::colouredBoxes) &&
        outlinedFill(d.font))
        setTextBoxFill(&d.font, 0);
    setLegendDialogBit(flags, lb::textsOnly, checkedLegendDialog(page, li::textsOnly));
    if (flags & lb::textsOnly) {
        if (checkedLegendDialog(page, li::colouredBoxes)) {
            // Read only while textsOnly and colouredBoxes are both checked; otherwise the working
            // bit keeps its last value and comes back with the switches.
            setLegendDialogBit(flags, lb::curveColour, checkedLegendDialog(page, li::curveColour));
            flags |= lb::colouredBoxes;
            // Coloured boxes need a fill with an outline, so an empty fill becomes kind 1. A kind
            // the user has already chosen is kept.
            if (d.font.background.kind == 0) setTextBoxFill(&d.font, 1);
        } else {
            flags &= ~lb::colouredBoxes;
            if (outlinedFill(d.font)) setTextBoxFill(&d.font, 0);
        }
    }
    const bool on = !(flags & lb::off);
    for (int16_t i : {li::font, li::textOutline, li::textFill, li::textSize, li::alignmentLabel, li::alignment})
        enable(page, i, on);
    const bool boxed = (flags & lb::boxed) != 0;
    // Margin, fill and outline belong to a drawn frame, so they need both the box switch and a
    // frame style other than none.
    const bool framed = !checkedLegendDialog(page, li::noFrame) && boxed;
    for (int16_t i : {li::marginUnit, li::margin, li::marginLabel, li::boxFill, li::boxOutline})
        enable(page, i, framed);
    for (int16_t i : {li::noFrame, li::plainFrame, li::shadowedFrame}) enable(page, i, boxed);
    // The arrangement page's enabling depends on the off, boxed and sector bits just read. The
    // item -1 matches none of its buttons, so nothing but the refresh happens.
    if (QplForm* place = pageOf(d, kPlacePage)) onLegendPlaceItem(place, -1);
    const bool consumed = runBoxButton(d, item);
    // Texts beside or inside the sectors rule out the texts-only form. From here each switch
    // depends on the one before: coloured boxes on texts only, the curve colour on coloured boxes.
    const bool textsOffered = !(flags & (lb::off | lb::besideSectors | lb::insideSectors));
    enable(page, li::textsOnly, textsOffered);
    const bool coloured = textsOffered && (flags & lb::textsOnly);
    enable(page, li::colouredBoxes, coloured);
    enable(page, li::colouredNote, coloured);
    enable(page, li::curveColour, coloured && (flags & lb::colouredBoxes));
    // A button that has done its work is reported as -1; other items are passed on unchanged.
    return consumed ? -1 : item;
}

int16_t onLegendPlaceItem(QplForm* page, int16_t item) {
    LegendDialog& d = dialogOf(page);
    uint32_t& flags = flagsOf(d.box);
    const bool on = !(flags & lb::off);
    const bool arranged = on && (flags & lb::boxed);
    for (int16_t i : {pi::rows, pi::columns, pi::reversed, pi::below, pi::right, pi::placeLabel, pi::entriesLabel,
                      pi::rowGap, pi::rowGapLabel, pi::columnGapLabel, pi::columnGap, pi::gapUnit})
        enable(page, i, arranged);
    // The line spacing matters for texts at the sectors only, while the items above need a boxed
    // legend.
    const bool sectorTexts = on && (flags & (lb::besideSectors | lb::insideSectors));
    for (int16_t i : {pi::lineSpacingUnit, pi::lineSpacing, pi::lineSpacingLabel}) enable(page, i, sectorTexts);
    setLegendDialogBit(flags, lb::allResults, checkedLegendDialog(page, pi::allResults));
    enable(page, pi::numberFormat, (flags & lb::fitTexts) && (flags & lb::allResults));
    if (item == pi::numberFormat) {
        editShortNumberFormat(&d.format);
        return -1;
    }
    // Rows and columns change the equal widths only when they are the item hit, so the refreshing
    // calls with -1 leave the font's flag as the user set it.
    if (item == pi::rows && checkedLegendDialog(page, pi::rows)) setBit16(d.font.flags, kEqualWidths, false);
    if (item == pi::columns && checkedLegendDialog(page, pi::columns)) setBit16(d.font.flags, kEqualWidths, true);
    return item;
}

void enableScaleItems(QplForm* page) {
    const bool shown = checkedLegendDialog(page, ci::shown);
    for (int16_t i : {ci::below, ci::right, ci::widthLabel, ci::width, ci::widthUnit}) enable(page, i, shown);
}

int16_t onColourScaleItem(QplForm* page, int16_t item) {
    // The side and the width are read at OK, so the shown switch is the only item that needs a
    // reaction here.
    if (item == ci::shown) enableScaleItems(page);
    return item;
}

// The index of the page on top of the notebook, -1 when none.
int16_t shownLegendDialogPage(LegendDialog& d) {
    win::Hwnd h = formItemWindow(&d.book, bi::notebook);
    if (!h) return -1;
    const win::MsgResult top = win::sendMessage(h, win::bkm::queryTopPage, 0, 0);
    // The notebook names its top page by id, so the ids are compared index by index to find the
    // page's place in the table.
    for (int16_t i = 0; i < d.pageCount; ++i)
        if (top != 0 && win::sendMessage(h, win::bkm::queryPageId, i, 0) == top) return i;
    return -1;
}

void rememberShownPage(LegendDialog& d) {
    const int16_t shown = shownLegendDialogPage(d);
    // When no page can be determined, the page remembered earlier stays.
    if (shown >= 0) gPageShown = shown;
}

// The main form: OK with the automatic layout warns that a changed
// arrangement places the legend anew (and closes all the same).
int16_t onLegendFormItem(QplForm* form, int16_t item) {
    LegendDialog& d = dialogOf(form);
    rememberShownPage(d);
    if (item != bi::ok || !d.autoLayout) return item;
    QplForm* place = pageOf(d, kPlacePage);
    if (!place) return item;
    // Compared with the chart's own box, not the working copy, since the side and order switches
    // are not copied into the working flags while the dialog runs.
    const uint32_t was = flagsOf(d.chart->valueBoxes[0]);
    char gap[2][32]{};
    getFormItemText(place, pi::columnGap, gap[0], sizeof gap[0]);
    getFormItemText(place, pi::rowGap, gap[1], sizeof gap[1]);
    // Gaps are compared as text with what the fields gave back during the set-up, so rounding for
    // display does not count as a change.
    const bool changed = (checkedLegendDialog(place, pi::below) && (was & lb::right)) ||
                         (checkedLegendDialog(place, pi::right) && (was & lb::below)) ||
                         (!checkedLegendDialog(place, pi::reversed) && (was & lb::reversed)) ||
                         (!checkedLegendDialog(place, pi::rows) && (was & lb::rows)) ||
                         (!checkedLegendDialog(place, pi::columns) && (was & lb::columns)) ||
                         std::strcmp(gap[0], d.gapText[0]) != 0 || std::strcmp(gap[1], d.gapText[1]) != 0;
    if (changed) showMessage(ids::analysis::legendPlacedAnew, 1);
    return item;
}

void closeLegendDialogForms(LegendDialog& d) {
    // The list is emptied first, while the page that holds its item is still open. The open tests
    // below let this serve a dialog that was only partly built.
    clearListBox(&d.alignList);
    for (int k = 0; k < kPageCount; ++k)
        if (d.pages[k].open) closeForm(&d.pages[k]);
    if (d.book.open) closeForm(&d.book);
}

int16_t addLegendDialogPages(LegendDialog& d, bool colourPage) {
    const int count = colourPage ? kPageCount : kPageCount - 1;
    for (int k = 0; k < count; ++k) {
        QplForm& page = d.pages[k];
        // Set on both sides of the call, so that the handler can reach the dialog from the page
        // during the call as well as after it.
        page.userData = &d;
        if (!addNotebookPage(&d.book, bi::notebook, 0, &page, kLegendDialogResource,
                             kLegendDialogPages[k].templateIndex, kLegendDialogPages[k].handler))
            return 0;
        page.userData = &d;
        page.helpId = kLegendDialogPages[k].helpId;
        // Raised only once the page is in place: if the second page fails, the count stays at 1.
        d.pageCount = static_cast<int16_t>(k + 1);
    }
    return 1;
}

// The legend page; false when the alignment list could not be filled.
bool setUpBoxPage(LegendDialog& d, QplForm* page) {
    const uint32_t flags = flagsOf(d.box);
    check(page, li::off, flags & lb::off);
    check(page, li::boxed, flags & lb::boxed);
    check(page, li::besideSectors, flags & lb::besideSectors);
    check(page, li::insideSectors, flags & lb::insideSectors);
    check(page, li::textsOnly, flags & lb::textsOnly);
    check(page, li::colouredBoxes, flags & lb::colouredBoxes);
    check(page, li::curveColour, flags & lb::curveColour);
    enable(page, li::off, !(d.chart->kindFlags & kTemplateOnly));
    const int16_t frames[3] = {li::noFrame, li::plainFrame, li::shadowedFrame};
    // The clamp keeps the index inside the table; an option of 5, for example, would show the
    // shadowed frame.
    check(page, frames[std::clamp<int16_t>(d.box.option, 0, 2)], true);
    showUnitName(d, page, li::marginUnit);
    // Stored units become centimetres and then the shown unit; writeLegendDialogPages goes the
    // same way back.
    setFormItemNumber(page, li::margin, "%-.3g", cmToShown(d, unitsToCm(d.box.value2)));
    // Needs the switches and the frame style shown above. As curveColour is not a button, the call
    // only brings flags and enabling into line with them.
    onLegendLayoutItem(page, li::curveColour);
    if (!attachListBox(&d.alignList, page, li::alignment)) return false;
    const StringId texts[3] = {ids::analysis::alignLeft, ids::analysis::alignCentre, ids::analysis::alignRight};
    for (int16_t i = 0; i < 3; ++i) {
        char text[31] = "";
        copyResString(texts[i], text, sizeof text);
        if (!insertListBoxItem(&d.alignList, i, text)) return false;
    }
    const int16_t alignment = d.font.charStyle.alignment;
    // The value 1 selects the first entry and 4 the third; everything else falls to the centre
    // entry.
    selectListBoxItem(&d.alignList, alignment == 1 ? 0 : alignment == 4 ? 2 : 1, 1);
    return true;
}

void setUpPlacePage(LegendDialog& d, QplForm* page, QplForm* boxPage) {
    // As the chart has them: the legend page's set-up has already read
    // this page's switches, not yet shown, into the working flags.
    const uint32_t flags = flagsOf(d.chart->valueBoxes[0]);
    enable(page, pi::allResults, flags & lb::fitTexts);
    check(page, pi::allResults, flags & lb::allResults);
    check(page, pi::below, flags & lb::below);
    check(page, pi::right, flags & lb::right);
    // One decimal is shown, so a gap of 2.34 appears as 2.3. readGap uses the remembered text to
    // return the full 2.34 if the field is left alone.
    std::snprintf(d.gapText[0], sizeof d.gapText[0], "%.1f", d.box.values2[0]);
    std::snprintf(d.gapText[1], sizeof d.gapText[1], "%.1f", d.box.values2[1]);
    setFormItemText(page, pi::columnGap, d.gapText[0]);
    setFormItemText(page, pi::rowGap, d.gapText[1]);
    // The fields read back their text as the engine shows it.
    getFormItemText(page, pi::columnGap, d.gapText[0], sizeof d.gapText[0]);
    getFormItemText(page, pi::rowGap, d.gapText[1], sizeof d.gapText[1]);
    check(page, pi::rows, flags & lb::rows);
    check(page, pi::columns, flags & lb::columns);
    check(page, pi::reversed, flags & lb::reversed);
    setFormItemInt(page, pi::lineSpacing, d.box.option2);
    // Comes after the switches are shown, because it reads allResults from the page back into the
    // working flags.
    onLegendPlaceItem(page, -1);
    const bool sectors = (d.chart->kindFlags & kPieTexts) != 0;
    // Sector texts depend on the kind of chart, which is fixed during the run, so these two items
    // are enabled or disabled once.
    enable(boxPage, li::besideSectors, sectors);
    enable(boxPage, li::insideSectors, sectors);
}

// Measures across the scale: along y when it lies below, along x otherwise. writeScalePage makes
// the same distinction when it moves the start.
double scaleLegendDialogWidth(const Chart* chart) {
    const ChartAxis& axis = chart->axes[20];
    return (chart->legendFlags & colourscale::below) ? axis.values[3] - axis.originY : axis.originX - axis.values[2];
}

void setUpScalePage(LegendDialog& d, QplForm* page) {
    const uint32_t flags = static_cast<uint32_t>(d.chart->legendFlags);
    check(page, ci::below, flags & colourscale::below);
    check(page, ci::right, flags & colourscale::right);
    check(page, ci::shown, !(flags & colourscale::hidden));
    showUnitName(d, page, ci::widthUnit);
    setFormItemNumber(page, ci::width, "%-.3g", cmToShown(d, scaleLegendDialogWidth(d.chart)));
    enableScaleItems(page);
}

// A gap as typed; the value the legend had when the field still shows it
// as it was shown, so that an untouched gap keeps every digit.
double readGap(QplForm* page, int16_t item, const char* shown, double before) {
    char text[32] = "";
    getFormItemText(page, item, text, sizeof text);
    if (std::strcmp(text, shown) == 0) return before;
    const double v = getFormItemNumber(page, item);
    // Typing -250 gives -100. The comparison is also false for NaN, so such a value ends at the
    // lower limit too.
    return v >= kLeastGap ? v : kLeastGap;
}

// True for a swap between below and right. If the chart had neither bit, choosing a side does not
// count as a swap.
bool arrangementChanged(uint32_t was, uint32_t now) {
    return ((was & lb::below) && (now & lb::right)) || ((was & lb::right) && (now & lb::below));
}

// The legend page into the new state's box.
void writeBoxPage(QplForm* page, LegendState* s) {
    uint32_t& flags = flagsOf(s->box);
    // Drops bits 9 to 15, 22 and 23 and keeps the rest, before the checked switches are added.
    // Bits owned by the arrangement page are set afterwards by writePlacePage.
    flags &= kKeptOnOk;
    const struct {
        int16_t item;
        uint32_t bit;
    } kChecks[] = {{li::off, lb::off},
                   {li::textsOnly, lb::textsOnly},
                   {li::besideSectors, lb::besideSectors},
                   {li::insideSectors, lb::insideSectors},
                   {li::boxed, lb::boxed},
                   {li::colouredBoxes, lb::colouredBoxes},
                   {li::curveColour, lb::curveColour}};
    for (const auto& c : kChecks)
        if (checkedLegendDialog(page, c.item)) flags |= c.bit;
}

void writePlacePage(LegendDialog& d, QplForm* page, LegendState* s) {
    uint32_t& flags = flagsOf(s->box);
    const uint32_t was = flagsOf(d.chart->valueBoxes[0]);
    if (d.autoLayout) {
        flags &= ~(lb::below | lb::right);
        // One of the two sides is set in any case: right is taken whenever below is not checked.
        // Rows and columns are settled the same way further down.
        flags |= checkedLegendDialog(page, pi::below) ? lb::below : lb::right;
        s->box.values2[0] = readGap(page, pi::columnGap, d.gapText[0], d.box.values2[0]);
        s->box.values2[1] = readGap(page, pi::rowGap, d.gapText[1], d.box.values2[1]);
        flags &= ~(lb::rows | lb::columns | lb::reversed);
        if (checkedLegendDialog(page, pi::reversed)) flags |= lb::reversed;
        flags |= checkedLegendDialog(page, pi::rows) ? lb::rows : lb::columns;
        // A legend that moves to the other side gets that side's standard order, whatever was
        // chosen for it. From right to below, it ends with rows, not reversed and without equal
        // widths; from below to right, with columns and equal widths.
        if (arrangementChanged(was, flags)) {
            s->box.mode = 0;
            s->box.workWord = 1;
            flags &= ~lb::reversed;
            const bool below = (flags & lb::below) != 0;
            setLegendDialogBit(flags, lb::rows, below);
            setLegendDialogBit(flags, lb::columns, !below);
            setBit16(d.font.flags, kEqualWidths, !below);
        }
    }
    const int32_t spacing = getFormItemInt(page, pi::lineSpacing);
    // Limited before narrowing to 16 bits: 90 becomes 110 and 800 becomes 500.
    s->box.option2 = static_cast<int16_t>(std::clamp<int32_t>(spacing, kLeastLineSpacing, kMostLineSpacing));
    // No item on the pages stands for fitTexts, so it is carried over from the chart.
    setLegendDialogBit(flags, lb::fitTexts, (was & lb::fitTexts) != 0);
    setLegendDialogBit(flags, lb::allResults, checkedLegendDialog(page, pi::allResults));
    if (flags & lb::allResults) writeResultNumberFormat(s->box, d.format);
}

void writeScalePage(LegendDialog& d, QplForm* page, LegendState* s) {
    uint32_t flags = static_cast<uint32_t>(s->colourScale.flags);
    const uint32_t was = static_cast<uint32_t>(d.chart->legendFlags);
    if (checkedLegendDialog(page, ci::below)) {
        flags = (flags & ~colourscale::right) | colourscale::below;
    } else {
        flags = (flags & ~colourscale::below) | colourscale::right;
    }
    // Tested before the hidden bit is written, so showing or hiding the scale does not by itself
    // ask for a new layout.
    if (flags != was) s->colourScale.layoutReset = 1;
    setLegendDialogBit(flags, colourscale::hidden, !checkedLegendDialog(page, ci::shown));
    s->colourScale.flags = static_cast<int32_t>(flags);
    const double width = shownToCm(d, readNumber(page, ci::width));
    // Uses the side the chart had, since the width shown was measured on that side. The end stays
    // and the start moves: with endY 10 and width 1.5, startY becomes 8.5; on the right, endX 4
    // gives startX 5.5.
    if (was & colourscale::below)
        s->scaleStartY = s->scaleEndY - width;
    else
        s->scaleStartX = s->scaleEndX + width;
}

// The pages into a snapshot of the legend state.
void writeLegendDialogPages(LegendDialog& d, LegendState* s) {
    Chart* chart = d.chart;
    QplForm* boxPage = pageOf(d, kBoxPage);
    const uint32_t was = flagsOf(chart->valueBoxes[0]);
    // Has to precede the arrangement page, because it clears flag bits that page then sets.
    writeBoxPage(boxPage, s);
    if (QplForm* place = pageOf(d, kPlacePage)) writePlacePage(d, place, s);
    uint32_t& flags = flagsOf(s->box);
    // Follows writePlacePage, which may still change the equal widths in the working font when the
    // legend moves to the other side.
    s->font = d.font;
    s->box.frame = d.box.frame;
    s->box.fill = d.box.fill;
    s->box.option = checkedLegendDialog(boxPage, li::plainFrame)      ? 1
                    : checkedLegendDialog(boxPage, li::shadowedFrame) ? 2
                                                                      : 0;
    const bool turnedOn = !(flags & lb::off) && (was & lb::off);
    // A frame where there was none, or a legend switched on again, sets the same work word as a
    // move to the other side.
    if ((s->box.option != 0 && chart->valueBoxes[0].option == 0) || turnedOn) s->box.workWord = 1;
    s->box.value2 = cmToUnits(shownToCm(d, readNumber(boxPage, li::margin)));
    const uint32_t sectors = lb::besideSectors | lb::insideSectors;
    // On charts with sector texts, true when such texts appear or disappear, or when they move
    // between beside and inside the sectors.
    const bool sectorsChanged =
        (chart->kindFlags & kPieTexts) && (((was & sectors) != 0) != ((flags & sectors) != 0) ||
                                           ((was & lb::besideSectors) && (flags & lb::insideSectors)) ||
                                           ((was & lb::insideSectors) && (flags & lb::besideSectors)));
    // The entries' flags are reset in both cases, so none of them carries over from the earlier
    // form of the legend.
    if (turnedOn || sectorsChanged)
        for (int16_t i = 0; i < s->entryCount; ++i) s->entries[i].flags = 0;
    if (QplForm* scale = pageOf(d, kScalePage)) writeScalePage(d, scale, s);
}

int16_t commitLegend(LegendDialog& d) {
    GraphDocument* doc = documentOfLegendDialog(d);
    const bool undo = doc && doc->undoEnabled;
    int32_t bytes = 0;
    // The snapshot starts as the chart's present state, and the pages then overwrite what they
    // cover. Fields without an item keep their values that way.
    auto* state = static_cast<LegendState*>(snapshotLegend(nullptr, d.chart, &bytes, 1));
    if (!state) {
        if (undo)
            abandonUndo(doc, 0);
        else
            alertMessage(ids::framework::outOfMemory);
        closeLegendDialogForms(d);
        return 0;
    }
    writeLegendDialogPages(d, state);
    // The values have been read by now; closing any earlier would take away the items that
    // writeLegendDialogPages reads.
    closeLegendDialogForms(d);
    SnapshotChange change{
        .chart = d.chart,
        .target = d.chart,
        .state = state,
        .apply = applyLegend,
        .snapshot = snapshotLegend,
        .freeState = freeLegendState,
        .byteSize = bytes,
        .menuTextId = ids::grapheditor::undoLegend,
    };
    // Without undo the new state is applied and freed here, and the pointer is cleared so that the
    // change no longer refers to it. With undo the state goes along in the change, not yet
    // applied.
    if (!undo) {
        applyLegend(d.chart, state);
        freeLegendState(state, 1);
        change.state = nullptr;
    }
    return commitSnapshotChange(d.window, &change, 0);
}

int16_t failOpening(LegendDialog& d) {
    closeLegendDialogForms(d);
    setPointer(0);
    return 0;
}

} // namespace

int16_t legendPageShown() { return gPageShown; }
void resetLegendPageShown() { gPageShown = 0; }

// Gives a form only while runForm is active; during the set-up and after the run the result is
// null.
QplForm* getLegendDialogForm() { return gLegendDialogRunning ? &gLegendDialogRunning->book : nullptr; }
QplForm* getLegendDialogPage(int16_t order) {
    if (!gLegendDialogRunning || order < 0 || order >= kPageCount) return nullptr;
    return pageOf(*gLegendDialogRunning, order);
}

int16_t editChartLettering(QplWindow* window, Chart* chart) {
    // A second call while the dialog runs is refused, as there is a single pointer to the running
    // dialog.
    if (!chart || gLegendDialogRunning) return 0;
    // Charts of versions below 43 return 1 at once, without a dialog and without a change.
    if (chart->version < kFirstVersionWithDialog) return 1;
    // The forms keep pointers to this object, so they have to be closed before it is released on
    // return. The exits after the book is open do so through closeLegendDialogForms.
    auto owned = std::make_unique<LegendDialog>();
    LegendDialog& d = *owned;
    d.window = window;
    d.chart = chart;
    d.box = chart->valueBoxes[0];
    d.font = chart->legendStyle;
    d.format = readResultNumberFormat(chart->valueBoxes[0]);
    d.autoLayout = (chart->groupSwitches & kAutoLegendLayout) != 0;
    d.book.userData = &d;
    if (!openForm(&d.book, kLegendDialogResource, kLegendDialogBookTemplate, onLegendFormItem,
                  kLegendDialogFormFlags)) {
        setPointer(0);
        return 0;
    }
    d.book.userData = &d;
    const bool colourPage = (chart->kindFlags & kColourMarkersByValue) != 0;
    if (!addLegendDialogPages(d, colourPage)) return failOpening(d);
    QplForm* boxPage = pageOf(d, kBoxPage);
    if (!setUpBoxPage(d, boxPage)) {
        alertMessage(ids::framework::outOfMemory);
        return failOpening(d);
    }
    setUpPlacePage(d, pageOf(d, kPlacePage), boxPage);
    if (QplForm* scale = pageOf(d, kScalePage)) setUpScalePage(d, scale);
    // The remembered page may be missing on this chart: index 2 from a chart with a colour scale
    // falls back to the legend page when there are two pages.
    turnNotebookPage(&d.book, bi::notebook, gPageShown >= 0 && gPageShown < d.pageCount ? gPageShown : 0);
    setPointer(0);
    gLegendDialogRunning = &d;
    const int16_t result = runForm(&d.book, 0);
    gLegendDialogRunning = nullptr;
    // Asks the notebook for its top page, so it has to run before the forms are closed on either
    // path below.
    rememberShownPage(d);
    if (result != bi::ok) {
        closeLegendDialogForms(d);
        return 0;
    }
    return commitLegend(d);
}
