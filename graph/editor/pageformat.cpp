// The paper table and the page set-up of graph documents.
#include "graph/editor/pageformat.h"

#include <cstring>

#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "graph/editor/printarea.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/graphprefs.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"

namespace {

// Turns a paper format, unit and orientation into the page fields of a graph document. The ways in
// (the command, the preferences, setPaperFormat) all lead to applyPageFormat, which looks up the
// paper size, lets setPageSize store the page, refreshes the print area and compares old with new
// values to decide how the window is redrawn. A format is just its position in this table, and the
// plain names below follow the same order, so the two arrays must be changed together. Sizes stay
// in tenths of a millimetre until getPaperSizeUnits converts them.
constexpr PaperSize kPaperSizes[kPaperFormats] = {
    {1480, 2100}, {2100, 2970}, {2970, 4200}, {1778, 2667}, {2159, 2794},
    {2159, 3302}, {2794, 4318}, {4200, 5940}, {5940, 8400}, {8400, 11880},
};

// Used when the resource library has no text for a format.
constexpr const char* kPlainPaperNames[kPaperFormats] = {
    "A5", "A4", "A3", "Executive", "Letter", "Legal", "Tabloid", "A2", "A1", "A0",
};

bool validFormat(int16_t index) { return index >= 0 && index < kPaperFormats; }

// Tenths of a millimetre to document units.
int32_t tenthsMmToUnits(int32_t tenths) { return cmToUnits(tenths / 100.0); }

// The format for a page of the given short and long sides.
int16_t matchPaperFormat(int32_t shortSide, int32_t longSide, int16_t nearest) {
    int16_t chosen = kFallbackPaperFormat;
    // -1 means that no format has fitted yet; waste itself is never negative, because formats that
    // are too small are skipped first.
    int32_t best = -1;
    for (int16_t i = 0; i < kPaperFormats; ++i) {
        const PaperSize& p = kPaperSizes[i];
        if (!nearest) {
            if (p.shortSide == shortSide && p.longSide == longSide) return i;
            continue;
        }
        if (p.shortSide < shortSide || p.longSide < longSide) continue;
        // For 1500 x 2200 A5 is too narrow, A4 wastes 600 + 770 = 1370 and Executive 278 + 467 =
        // 745, so Executive (index 3) wins.
        int32_t waste = (p.shortSide - shortSide) + (p.longSide - longSide);
        // The strict comparison keeps the earlier format when two waste the same.
        if (best < 0 || waste < best) {
            best = waste;
            chosen = i;
        }
    }
    return chosen;
}

} // namespace

// Unlike getPaperSize, an invalid index is not refused here but answered with the fallback entry.
const PaperSize& getPaperTableEntry(int16_t index) {
    return kPaperSizes[validFormat(index) ? index : kFallbackPaperFormat];
}

int16_t getPaperName(int16_t index, char* buffer) {
    if (!validFormat(index)) return 0;
    const char* name = findResString(StringId(ids::graph::firstPaperName + index));
    // An empty library text counts as missing too.
    if (!name || !*name) name = kPlainPaperNames[index];
    std::strncpy(buffer, name, 30);
    // strncpy writes no terminator when the name has 30 characters or more.
    buffer[30] = '\0';
    return 1;
}

// Any orientation other than kPortrait counts as landscape: index 1 gives 2100 x 2970 upright and
// 2970 x 2100 otherwise.
int16_t getPaperSize(int16_t index, int16_t orientation, int32_t* width, int32_t* height) {
    if (!validFormat(index)) return 0;
    const PaperSize& p = kPaperSizes[index];
    *width = orientation == kPortrait ? p.shortSide : p.longSide;
    *height = orientation == kPortrait ? p.longSide : p.shortSide;
    return 1;
}

// Takes orientation before index, the reverse of getPaperSize; both are int16_t, so the compiler
// won't notice a swap.
int16_t getPaperSizeUnits(int16_t orientation, int16_t index, int32_t* width, int32_t* height) {
    int32_t w = 0, h = 0;
    if (!getPaperSize(index, orientation, &w, &h)) return 0;
    *width = tenthsMmToUnits(w);
    *height = tenthsMmToUnits(h);
    return 1;
}

void getPageFormat(const GraphDocument* document, int16_t* orientation, int16_t* paperFormat, int16_t* unit) {
    *orientation = document->orientation;
    *paperFormat = document->paperFormat;
    *unit = document->unit;
}

void setPageSize(GraphDocument* document, int32_t width, int32_t height, int16_t unit, int16_t nearest) {
    document->unit = unit;
    // A square page counts as portrait.
    bool landscape = width > height;
    int32_t shortSide = landscape ? height : width;
    int32_t longSide = landscape ? width : height;
    document->orientation = landscape ? kLandscape : kPortrait;
    document->paperFormat = matchPaperFormat(shortSide, longSide, nearest);
    // The page takes the size of the matched format, not the size passed in: 1500 x 2200 with
    // `nearest` is stored as 1778 x 2667, converted to document units.
    getPaperSizeUnits(document->orientation, document->paperFormat, &document->pageWidth, &document->pageHeight);
    // The page corner in document units: centimetre (0, 0) against the page
    // centre, which the view mapping takes as its origin.
    document->pageX = -(document->pageWidth / 2);
    document->pageY = -(document->pageHeight / 2);
    double step = (unit == 0 || unit == 1) ? 0.5 : 1.0;
    document->gridStepX = step;
    document->gridStepY = step;
}

PageChange applyPageFormat(GraphDocument* document, int16_t paperFormat, int16_t unit, int16_t orientation) {
    // The old values are saved first because setPageSize overwrites all three.
    int16_t oldOrientation = document->orientation;
    int16_t oldFormat = document->paperFormat;
    int16_t oldUnit = document->unit;
    int32_t width = 0, height = 0;
    if (!getPaperSize(paperFormat, orientation, &width, &height))
        getPaperSize(kFallbackPaperFormat, orientation, &width, &height);
    // The size comes straight from the table, so exact matching finds the same format again: A4
    // landscape arrives as 2970 x 2100, is turned to 2100 x 2970 and matches index 1.
    setPageSize(document, width, height, unit, 0);
    updatePrintArea(document);
    QplWindow* view = document->viewWindow;
    // A page change is tested first, so when page and unit change together the result is
    // pageChanged.
    if (document->orientation != oldOrientation || document->paperFormat != oldFormat) {
        if (view) zoomGraph(view, zoomkind::fitPage, 1);
        return PageChange::pageChanged;
    }
    if (document->unit != oldUnit) {
        if (view) invalidateWindow(view, nullptr);
        return PageChange::unitChanged;
    }
    return PageChange::none;
}

void applyDefaultPageFormat(GraphDocument* document) {
    const GraphPreferences& p = graphPreferences();
    applyPageFormat(document, p.paperFormat, p.unit, p.orientation);
}

void pageFormatCommand(GraphDocument* document) {
    int16_t orientation = 0, paperFormat = 0, unit = 0;
    getPageFormat(document, &orientation, &paperFormat, &unit);
    if (!pageFormatDialog(&orientation, &unit, &paperFormat)) return;
    applyPageFormat(document, paperFormat, unit, orientation);
    // Set after each confirmed dialog, even when applyPageFormat returned none.
    document->modified = 1;
}

void setPaperFormat(GraphDocument* document, int16_t paperFormat, int16_t orientation) {
    applyPageFormat(document, paperFormat, graphPreferences().unit, orientation);
    document->modified = 1;
}

void getPrintAreaUnits(const GraphDocument* document, Rect* rect) {
    // printArea holds centimetres from the page corner; taking off half the page moves the origin
    // to the page centre, as for pageX and pageY. The size below needs no such shift.
    rect->x = cmToUnits(document->printArea[0]) - document->pageWidth / 2;
    rect->y = cmToUnits(document->printArea[1]) - document->pageHeight / 2;
    rect->w = cmToUnits(document->printArea[2]);
    rect->h = cmToUnits(document->printArea[3]);
}
