// The legend dialog of a chart: whether and how the legend is drawn, its
// box, the text style and boxes of its entries, their arrangement and
// spacing, the result texts of all curves with their number format and,
// on charts whose markers are coloured by value, the box of the colour
// scale. OK is one undo step of the legend state (legendstate.cpp).
#pragma once
#include <cstdint>

#include "chart/model/chartparts.h"

struct Chart;
struct ChartPlace;
struct QplForm;
struct QplWindow;

// Item numbers of the notebook form and its pages.
namespace legendbookitem {
constexpr int16_t notebook = 2, ok = 3, cancel = 4;
} // namespace legendbookitem
namespace legendboxitem {
constexpr int16_t off = 3, boxed = 4, besideSectors = 5, insideSectors = 6, textsOnly = 7;
constexpr int16_t noFrame = 9, plainFrame = 10, shadowedFrame = 11, marginLabel = 12, margin = 13, marginUnit = 14;
constexpr int16_t boxOutline = 15, boxFill = 16, textOutline = 18, textFill = 19, textSize = 20, font = 21;
constexpr int16_t alignment = 22, alignmentLabel = 23, colouredBoxes = 24, colouredNote = 25, curveColour = 26;
} // namespace legendboxitem
namespace legendplaceitem {
constexpr int16_t placeLabel = 2, below = 3, right = 4, rows = 5, columns = 6, reversed = 7, entriesLabel = 8;
constexpr int16_t columnGapLabel = 9, rowGap = 10, columnGap = 11, rowGapLabel = 12, lineSpacingLabel = 13;
constexpr int16_t lineSpacingUnit = 14, lineSpacing = 15, gapUnit = 16, allResults = 17, numberFormat = 22;
} // namespace legendplaceitem
namespace colourscaleitem {
constexpr int16_t shown = 2, widthLabel = 3, width = 4, widthUnit = 5, below = 7, right = 8;
} // namespace colourscaleitem

// Bits of the legend box's flag word (valueBoxes[0].value1) the dialog
// edits.
namespace legendbit {
constexpr uint32_t rows = 0x1, columns = 0x2, reversed = 0x4, below = 0x80, right = 0x100, boxed = 0x200;
constexpr uint32_t textsOnly = 0x400, off = 0x800, besideSectors = 0x1000, insideSectors = 0x2000;
constexpr uint32_t fitTexts = 0x100000, allResults = 0x200000, curveColour = 0x400000, colouredBoxes = 0x800000;
} // namespace legendbit

// The colour scale's box: Chart::legendFlags, legendFrame, legendFill and
// legendOption (nonzero: placed anew at the next computation).
struct ColourScaleState {
    int32_t flags;
    LineStyleEntry frame;
    FillStyleEntry fill;
    int16_t layoutReset;
};

// Everything the dialog changes, as the undo step keeps it.
struct LegendState {
    ChartValueBox box; // the legend box with its result number format
    ColourScaleState colourScale;
    // Of axis 21 (the colour scale's axis): the start point (originX,
    // originY) and the corner that fixes the box beside it (values[2],
    // values[3]). All four are kept, so that a scale moved from below the
    // chart to its right comes back whole.
    double scaleStartX, scaleStartY, scaleEndX, scaleEndY;
    ChartTextStyle font;
    int16_t entryCount;
    ChartPlace* entries; // owned copy of the chart's legend entry places
};

// The dialog on the chart's legend: the answer of the undo step after OK, 0
// after Cancel or a failure (nothing changed), 1 without a dialog for
// charts older than version 43.
int16_t editChartLettering(QplWindow* window, Chart* chart);

// The undo step's operations on a chart (the target). snapshotLegend
// answers a new state (its bytes added to the counter) or null when memory
// ran out or `allocate` is 0; applyLegend writes a state back (no more
// entries than both the state and the chart hold) and answers 1;
// freeLegendState frees a state when `freeRecord` is nonzero.
void* snapshotLegend(void* unused, void* chart, int32_t* counter, int16_t allocate);
int16_t applyLegend(void* chart, const void* state);
void freeLegendState(void* state, int16_t freeRecord);

// The page the dialog opens on next (the page shown when it last closed),
// for the program run; and its reset to the first page.
int16_t legendPageShown();
void resetLegendPageShown();

// The running dialog's notebook form and its pages (in notebook order:
// legend, arrangement, colour scale); null when none runs or the page is
// not there.
QplForm* getLegendDialogForm();
QplForm* getLegendDialogPage(int16_t order);
