// The record the axis notebook and its pages share, the items of the pages,
// the axis and chart bits they read, and the set-up, handler and write-back
// of each page.
#pragma once
#include <cstddef>
#include <cstdint>

#include "chart/dialogs/settingspage.h"
#include "chart/model/chart.h"
#include "framework/windows/form.h"
#include "framework/windows/listcontrol.h"

namespace axispage {
constexpr int16_t range = 0, scale = 1, majorTicks = 2, minorTicks = 3, referenceLines = 4, tickLabels = 5, title = 6,
                  segments = 7, count = 8;
}

// Items of the notebook form.
namespace axisbookitem {
constexpr int16_t notebook = 2, cancel = 3, ok = 5;
}
namespace axisrangeitem {
constexpr int16_t minimum = 4, reverse = 5, dateFormats = 6, dateFormatText = 9, dateFormatList = 10, dataMaximum = 12,
                  length = 14, lengthUnit = 15, axisLine = 16, mirrored = 17, wall = 18, wallThickness = 19,
                  wallUnit = 20, wallText = 21, maximum = 23, dataMinimum = 24, offset = 25, offsetUnit = 26,
                  depthLines = 29, joinedRange = 30;
}
namespace axisscaleitem {
constexpr int16_t automaticStep = 2, stepText = 3, step = 4, scaleText = 5, scaleList = 6, tickLists = 7, origin = 8,
                  minorCount = 9, log10Ticks = 10, lnTicks = 11, log2Ticks = 12, minorText = 13, originText = 14,
                  majorList = 15, linearTicks = 16, tickModeText = 18, minorPerText = 19, minorListText = 20,
                  minorList = 21, unitList = 22, unitText = 23;
}
namespace majortickitem {
constexpr int16_t inside = 2, tickLine = 3, length = 5, unit = 6, farSide = 7, gridLine = 10, gridEvery = 11,
                  gridEveryText = 12, mirrored = 13, nearSide = 14, drawn = 16, extensionText = 17, extension = 18,
                  extensionUnit = 19, everyUnit = 20, likeAxisLine = 21, grid = 22, gridText = 23, gridOption1 = 24,
                  gridOption2 = 25;
}
namespace minortickitem {
constexpr int16_t drawn = 3, nearSide = 4, lengthText = 5, length = 6, unit = 7, tickLine = 8, gridEvery = 10,
                  gridEveryText = 11, half = 12, gridLine = 13, mirrored = 14, farSide = 15, extensionText = 17,
                  extension = 18, extensionUnit = 19, everyUnit = 20, likeMajor = 21, grid = 22, gridText = 23,
                  gridOption1 = 24, gridOption2 = 25;
}
namespace reflineitem {
constexpr int16_t labelText = 2, labelTextTitle = 3, angle = 4, distanceUnit = 5, turned = 6, angleText = 7,
                  distance = 8, value = 9, overhangText = 10, distanceText = 11, overhang = 12, overhangUnit = 13,
                  line1 = 14, line2 = 15, line3 = 16, valueText = 18, frame = 20, fill = 21, size = 22, line = 23,
                  shown = 24;
}
namespace ticklabelitem {
constexpr int16_t automatic = 2, angle = 3, angleText = 4, font = 5, numberFormat = 6, alignText = 7, unit = 8,
                  distance = 9, positiveSide = 10, mirrored = 11, factorText = 12, factor = 13, every = 14, fill = 16,
                  frame = 17, size = 18, firstSet = 19, secondSet = 20, prefixText = 23, prefix = 24, everyOn = 25,
                  likeFirst = 26, angleUnit = 27, placementList = 28, distanceText = 29, alignList = 30;
}
namespace axistitleitem {
constexpr int16_t text = 2, atStart = 4, centred = 5, atEnd = 6, beyondOutside = 7, beyondOnLine = 8, fill = 12,
                  frame = 13, size = 14, kept = 15, distance = 16, unit = 17;
}
namespace segmentitem {
constexpr int16_t split = 2, gapText = 3, shareText = 4, percentText = 5, gapUnit = 6, share = 7, gap = 8,
                  titleCarried = 9, zigzag = 10, strokes = 11, noMark = 12, markText = 14, markSize = 15, markUnit = 16;
}

// Bits of ChartAxis::flags the pages read and write.
namespace axisopt {
constexpr uint32_t secondary = 0x1;
constexpr uint32_t mirrored = 0x4;
constexpr uint32_t automaticStep = 0x8;
constexpr uint32_t wall = 0x10;
constexpr uint32_t betweenClasses = 0x20; // category axes: ticks at the class boundaries
constexpr uint32_t reversed = 0x40;
constexpr uint32_t ticksInside = 0x80; // tick marks point into the plot
constexpr uint32_t tickLists = 0x200;
constexpr uint32_t nearSideOff = 0x800;
constexpr uint32_t farSideOff = 0x1000;
constexpr uint32_t xSegment = 0x2000;
constexpr uint32_t majorMirrored = 0x20000;
constexpr uint32_t minorMirrored = 0x40000;
constexpr uint32_t log10Ticks = 0x80000;
constexpr uint32_t log2Ticks = 0x100000;
constexpr uint32_t lnTicks = 0x200000;
constexpr uint32_t reciprocalTicks = 0x400000;
constexpr uint32_t labelsPositive = 0x800000;
constexpr uint32_t labelsMirrored = 0x10000;
constexpr uint32_t mirroredAlignment = 0x2;
constexpr uint32_t titleFromColumns = 0x4000;
constexpr uint32_t prefixSet = 0x10000000;
constexpr uint32_t tickModes = log10Ticks | log2Ticks | lnTicks | reciprocalTicks;
constexpr uint32_t noDepthLines = 0x04000000;
constexpr uint32_t zSegment = 0x08000000;
constexpr uint32_t zigzagBreak = 0x100;
constexpr uint32_t strokeBreak = 0x20000000;
} // namespace axisopt
// Bits of ChartAxis::flags2.
namespace axisstate {
constexpr uint32_t joined = 0x1;
constexpr uint32_t titleCarried = 0x2;
constexpr uint32_t joinedRange = 0x8;
// A linked axis (the colour scale's axis 21 of a chart with two Z axes): the
// two colours of its fill (backgroundFill) belong to the ends of its range
// and change places with the limits.
constexpr uint32_t linked = 0x10;
} // namespace axisstate
// Bits of Chart::kindFlags and Chart::stateFlags the notebook reads.
namespace axischart {
constexpr uint32_t depth = 0x1;
constexpr uint32_t fixedAxes = 0x20;
constexpr uint32_t noLegendEntries = 0x400;
constexpr uint32_t noMirror = 0x800 | 0x80 | 0x20 | 0x40 | 0x2;
constexpr uint32_t turnedInside = 0x4 | 0x8;
constexpr uint32_t depthLengthFixed = 0x40;      // stateFlags
constexpr uint32_t swapped = 0x8000;             // stateFlags
constexpr uint32_t segmentsAllowed = 0x40000000; // stateFlags
constexpr uint16_t depthAxisOption = 0x200;      // the 3-D option word
} // namespace axischart
// Angle unit bits of a polar chart's angle axis (ChartAxis::valueMode).
constexpr int16_t kAngleUnits = 0x1FE;

struct AxisNotebook {
    QplWindow* window;
    Chart* chart;
    int16_t axisNumber;
    ChartAxis working; // deep copy, released when the notebook ends
    QplForm book;
    QplForm pages[axispage::count];
    ListBoxBlock dateFormatList;
    ListBoxBlock scaleList;
    ListBoxBlock unitList;
    // Direction of the axis (set with the caption) and the range page's
    // flags.
    int16_t isXAxis, isYAxis, isZAxis;
    int16_t rangeFixed, chainButtonOff, lengthFixed;
    int16_t depth, swapped;
    int16_t mirrorAllowed;
    int16_t secondaryAxis;
    // Set while the pages are filled: the handlers wait for the notebook's
    // own first calls.
    int16_t settingUp;
    // The remembered switches while the notebook runs.
    int16_t minorLineLikeMajor, majorLineLikeAxis, minorTickHalf, labelSetShown, secondSetLikeFirst;
    // The tick label page: the set it edits (1 the first, 0 the second),
    // whether the axis has a label prefix, and its two lists.
    int16_t labelSetEdited, prefixShown;
    ListBoxBlock placementList;
    ListBoxBlock alignList;
    // The reference line page: the line it shows (1 to 3, 0 before the
    // first is shown).
    int16_t referenceShown;
    // The segment page is offered (charts with broken axes, an axis that
    // is neither secondary nor linked).
    int16_t segmentsOffered;
    // The value fields of the range, scale and tick label pages as they
    // showed when the notebook opened, and the length behind the range
    // page's length field (cm): a field whose text the user did not change
    // gives back the stored value, so that OK alone keeps the axis as it
    // was (a limit of 1/3 shown as "0.3333333333", a length shown in mm).
    ShownFields shownRange, shownScale, shownLabels;
    double shownLength;
    // "Second set like first" as it was when the notebook opened.
    int16_t likeFirstAtStart;
};

inline AxisNotebook* notebookOf(QplForm* form) { return static_cast<AxisNotebook*>(form->userData); }
inline QplForm* pageOf(AxisNotebook* n, int16_t order) { return &n->pages[order]; }
// A date axis: bit 0x1 of dateFlags set and bit 0x400 clear.
inline bool isDateAxis(const ChartAxis* axis) { return (axis->dateFlags & 0x1) && !(axis->dateFlags & 0x400); }
// The chart's 3-D option word.
inline uint16_t threeDOptions(const Chart* chart) {
    return static_cast<uint16_t>(chart->valueBoxes[0].value1 & 0xFFFF);
}
// An angle axis of a polar chart.
inline bool isAngleAxis(const ChartAxis* axis) { return (axis->valueMode & kAngleUnits) != 0; }

// Small helpers of the pages.
bool isChecked(QplForm* form, int16_t item);
void setChecked(QplForm* form, int16_t item, bool on);
void enableItem(QplForm* form, int16_t item, bool on);
void setItemNumber(QplForm* form, int16_t item, const char* format, double value);
// A length in micrometres shown in the graph window's unit, and back.
void showMicrometres(AxisNotebook* n, QplForm* form, int16_t item, const char* format, int32_t micrometres);
int32_t readMicrometres(AxisNotebook* n, QplForm* form, int16_t item);
// The graph window's unit name into an item.
void showUnitName(AxisNotebook* n, QplForm* form, int16_t item);
double cmToShown(AxisNotebook* n, double cm);
double shownToCm(AxisNotebook* n, double value);

// The pages. Set-up fills a page from the working copy; the handler is the
// page's item call-back; the write-back stores the page into the target axis
// and answers 1, or 0 when it could not.
void setUpRangePage(AxisNotebook* n);
int16_t handleRangePage(QplForm* form, int16_t item);
int16_t writeRangePage(AxisNotebook* n, ChartAxis* target);
// The length the range page gives the axis (cm): the length shown at
// set-up, unrounded, until the user changes the field.
double readAxisLength(AxisNotebook* n);
// Fills the list with the program's date formats and selects `current`
// (appended as a last entry when it is no format of the list; entry 1 when
// empty). 1, or 0 when an entry could not be inserted.
int16_t fillDateFormatList(ListBoxBlock* list, const char* current);

void setUpScalePage(AxisNotebook* n);
int16_t handleScalePage(QplForm* form, int16_t item);
int16_t writeScalePage(AxisNotebook* n, ChartAxis* target);
void enableTickModes(QplForm* page, ChartAxis* axis);
void checkTickModeStep(QplForm* page, ChartAxis* working);
// The scale transform of the scale list's selection; `fallback` when none.
int16_t selectedScaleTransform(AxisNotebook* n, int16_t fallback);
// The step of a linear scale last left, kept for the program run.
double& lastLinearStep();

// The items of one tick page that the two pages share.
struct TickPageItems {
    int16_t page;         // axispage order
    int16_t tickSet;      // 0 major, 1 minor
    uint32_t mirroredBit; // the page's mirrored switch in ChartAxis::flags
    int16_t drawn, nearSide, farSide, mirrored;
    int16_t unit, extensionUnit;
    int16_t grid, gridLine, gridEvery, extension, gridOption1, gridOption2;
    // The items that follow the grid switch; of them, those an angle axis
    // does not offer.
    const int16_t* gridItems;
    size_t gridCount;
    const int16_t* angleGridItems;
    size_t angleCount;
};
extern const TickPageItems kMajorTickItems, kMinorTickItems;
// The grid repetition as stored: |shown - 1|, at most 32000.
int16_t gridEveryOf(QplForm* form, int16_t item);
// Fills the shared items of a tick page from the working copy.
void setUpSharedTickItems(AxisNotebook* n, const TickPageItems& items);
// A shared item of the page `items` changed: the drawn, near and far side
// switches show the same state on the `other` page, the grid items follow
// the grid switch. -1 after the grid line's style, else the item.
int16_t handleSharedTickItem(AxisNotebook* n, const TickPageItems& items, const TickPageItems& other, int16_t item);
// Writes the page's mirrored switch and its grid into the target.
void writeTickGrid(AxisNotebook* n, const TickPageItems& items, ChartAxis* target);

void setUpMajorTickPage(AxisNotebook* n);
int16_t handleMajorTickPage(QplForm* form, int16_t item);
int16_t writeMajorTickPage(AxisNotebook* n, ChartAxis* target);
void setUpMinorTickPage(AxisNotebook* n);
int16_t handleMinorTickPage(QplForm* form, int16_t item);
int16_t writeMinorTickPage(AxisNotebook* n, ChartAxis* target);

// The reference line page. Its write-back copies the label texts (their
// bytes added to *bytes) and answers 0, the target untouched, when one
// cannot be copied.
void setUpReferenceLinePage(AxisNotebook* n);
int16_t handleReferenceLinePage(QplForm* form, int16_t item);
int16_t writeReferenceLinePage(AxisNotebook* n, ChartAxis* target, int32_t* bytes);
// One line (0 to 2) of the working copy into the page, the page into it,
// and the enabling and buttons of one line.
void showReferenceLine(AxisNotebook* n, int16_t line, bool date);
void storeReferenceLine(AxisNotebook* n, int16_t line, bool date);
int16_t handleReferenceLineItem(AxisNotebook* n, int16_t line, int16_t item);

// The tick label page. Its write-back copies the label styles and answers
// 0, the target's sets untouched, when memory runs out.
void setUpTickLabelPage(AxisNotebook* n);
int16_t handleTickLabelPage(QplForm* form, int16_t item);
int16_t writeTickLabelPage(AxisNotebook* n, ChartAxis* target);
// The first (major) or second (minor) label set of the working copy into
// the page.
void showLabelSetOne(AxisNotebook* n);
void showLabelSetTwo(AxisNotebook* n);

// The title page. Its write-back answers 0, the target untouched, when the
// title text cannot be read (its bytes added to *bytes otherwise).
void setUpTitlePage(AxisNotebook* n);
int16_t handleTitlePage(QplForm* form, int16_t item);
int16_t writeTitlePage(AxisNotebook* n, ChartAxis* target, int32_t* bytes);

// The segment page: splits the axis into two segments with a gap and a
// break mark, changes gap and share, or joins the segments back. Its
// write-back works on the axis set `axes` (the snapshot) around axis
// `number`: 1 when the axis or its chain changed, 0 when not, -1 when a
// split found no free extra axis (after the message).
void setUpSegmentPage(AxisNotebook* n);
int16_t handleSegmentPage(QplForm* form, int16_t item);
void bindSegmentPictures(AxisNotebook* n);
int16_t applySegmentPage(AxisNotebook* n, ChartAxis* axes, int16_t number);
// Splits axis `number` of the set at `share` with `gap` (cm): the new
// segment follows it along the axis on the same scale. 0 when no extra axis
// is free.
int16_t splitAxisSegment(AxisNotebook* n, ChartAxis* axes, int16_t number, double share, double gap);
// Shortens an axis to old length x share - gap, keeping its scale.
void shortenAxisSegment(ChartAxis* axis, double share, double gap);
// Puts the new segment after the split axis and the gap, with the rest of
// the old length and the rest of the old range.
void placeNextSegment(ChartAxis* segment, const ChartAxis* split, double oldLength, double gap, bool yAxis);

// The box buttons of the pages: the fill, the frame line and the size of a
// label or title box, on the working copy.
void editBoxFill(AxisNotebook* n, FillStyleEntry* fill);
// The size with the line spacing as factor; `switchOn` -1 offers no switch.
void editTextBoxSize(AxisNotebook* n, ChartTextStyle* box, int16_t* switchOn);
