// Defaults of a new chart, its curves, axes, text styles and boxes, and the
// style sets applied to curves, areas and axes.
#include "chart/model/chartdefaults.h"

#include <cstring>

#include "chart/model/chartalert.h"
#include "chart/model/labelformat.h"
#include "framework/base/fixedtext.h"
#include "framework/base/memory.h"
#include "framework/base/national.h"
#include "chart/model/chartpreferences.h"
#include "chart/model/stylesets.h"

// Fills chart records in place from the constants below, the chart preferences and the curve style
// sets, which have to be loaded before a call. initChart drives the work: curves first, then
// header, boxes, view, axes, places and titles, each through its own initialiser. Pointers are
// overwritten without being freed, so the init functions are for fresh, zero-filled records and
// not for resetting used ones. applyChartStyles is a separate step that recolours an existing
// chart, and giveMissingMarkers completes markers that initCurve leaves unset. A text that cannot
// be allocated never stops the filling.
const LineStyleEntry kVisibleLine = {kBlackColour, 100, linebits::pack(2, 2, 1, 1)};
const LineStyleEntry kHiddenLine = {kBlackColour, 100, linebits::pack(2, 2, 1, 0)};
// The fills serve as templates: a caller copies one whole and then changes single fields, so such
// changes have to follow the copy or they are lost.
const FillStyleEntry kWhiteFill = {1, 0x10, 80, kWhiteColour, kWhiteColour, 0, 6, 6, 1, 1};
const FillStyleEntry kGreyFill = {1, 0x10, 80, kLightGreyColour, kWhiteColour, 0, 6, 6, 1, 1};
const FillStyleEntry kEmptyFill = {0, 0x10, 80, kBlackColour, kWhiteColour, 0, 6, 6, 1, 1};
const FillStyleEntry kBlackFill = {1, 0x10, 80, kBlackColour, kWhiteColour, 0, 6, 6, 1, 1};

namespace {

// Stores an empty owned text in the slot; reports a failure and leaves null.
int setEmptyText(char** slot) {
    *slot = static_cast<char*>(allocMem(1));
    // The slot already holds the result of the allocation, so a failure leaves null there and a
    // later reader has to accept it.
    if (*slot) return 1;
    alertChartOutOfMemory();
    return 0;
}

// The fill with colour 2 white and flag bit 0x10, as every default fill.
void whitenBackground(FillStyleEntry* fill) {
    // Only the second colour and one style bit change. The foreground colour and the other style
    // bits stay, so this can follow any copy of a fill, including one from the style sets with a
    // different background.
    fill->background = kWhiteColour;
    fill->style |= 0x10;
}

LineStyleEntry lineWith(int16_t width, unsigned lineType) {
    // Starts from a copy of kVisibleLine, so the colour stays black and the packed parts other
    // than the line type are kept.
    LineStyleEntry line = kVisibleLine;
    line.width = width;
    line.packed = linebits::withLineType(line.packed, lineType);
    return line;
}

char nationalSeparator(int16_t number) {
    // Room for one character and its terminator. Zeroed beforehand, so the result is 0 if the
    // query writes nothing.
    char text[2] = {0, 0};
    queryNationalSeparator(number, text);
    return text[0];
}

// The separators of chart numbers: the chart preferences' characters, else
// the national settings'.
char chartDecimalSeparator() {
    // A 0 in the preferences means not set and selects the national character.
    const char c = chartPreferences.decimalSeparator;
    return c ? c : nationalSeparator(national::decimalSeparator);
}
char chartThousandsSeparator() {
    const ChartPreferences& p = chartPreferences;
    // The national character is used only when neither preference is set. With ',' as preferred
    // decimal separator and no thousands separator the result is 0, no separator; falling back
    // here could give ',' for both and make numbers ambiguous.
    return p.decimalSeparator || p.thousandsSeparator ? p.thousandsSeparator
                                                      : nationalSeparator(national::thousandsSeparator);
}

// The separators and the national default decimals of a number format.
void setNationalNumberFormat(NumberLabelFormat* format) {
    format->decimalSeparator = chartDecimalSeparator();
    format->spare1 = 0;
    format->thousandsSeparator = chartThousandsSeparator();
    format->spare2 = 0;
    format->decimals = getNationalDigits();
}

// An index outside 0 to 31 becomes 0 instead of the nearest end: 31 stays 31, but 32 and -1 both
// select entry 0. This keeps reads of the style sets within 32 entries.
int styleIndex(int index) { return index >= 0 && index < 32 ? index : 0; }

} // namespace

void resetExtent3D(ExtentBox* box) {
    // The minima start at 2147483600 and the maxima at -2147483600, so the first point compared
    // with the box replaces both. A box with its minimum above its maximum has received nothing
    // yet.
    box->minX = box->minY = box->minZ = 0x7FFFFFD0;
    box->maxX = box->maxY = box->maxZ = static_cast<int32_t>(0x80000030u);
}

void setTextStyleColours(ChartTextStyle* style) {
    // Touches colours and the fill's pattern bit only; font, size, margin and flags survive, which
    // lets applyCurveStyle use it on a curve already in use.
    style->charStyle.colour = kBlackColour;
    style->frame.colour = kBlackColour;
    style->background.colour = kLightGreyColour;
    whitenBackground(&style->background);
}

void initTextStyle(ChartTextStyle* style) {
    const double size = chartPreferences.textSize;
    style->charStyle.font = chartPreferences.textFont;
    style->charStyle.size = chartPreferences.textSize;
    style->charStyle.alignment = 1;
    style->charStyle.charFlags = 0;
    // Spacing and margin both grow with the text size and are cut to whole numbers. A size of
    // 12000 gives a spacing of 5290 here and a margin of 842 below.
    style->charStyle.lineSpacing = static_cast<int32_t>(size * 0.0351 * 1.256 * 10);
    style->frame = kHiddenLine;
    style->background = kEmptyFill;
    // Has to follow the two copies above, because kEmptyFill brings black as its colour and would
    // replace the light grey set here. The angle below is set after the copy for the same reason.
    setTextStyleColours(style);
    style->background.angle = 90;
    style->margin = static_cast<int32_t>(size * 0.0351 / 1000 * 10000 * 0.2);
    style->storedValue = 0;
    style->angle = 0;
    // The axis and legend code clears bit 0x20 of this value again for its own texts, so changing
    // it here alters them too.
    style->flags = 0x61;
}

int initLabelFormat(NumberLabelFormat* format) {
    setNationalNumberFormat(format);
    format->digits = 6;
    format->exponentForm = 0;
    format->exponent = 0;
    format->value = 1;
    format->kept = 0;
    initTextStyle(&format->style);
    // Both texts are always attempted: joining the results with &= does not stop at the first
    // failure, so the suffix slot never keeps an undefined pointer.
    int ok = setEmptyText(&format->prefix);
    ok &= setEmptyText(&format->suffix);
    return ok;
}

// Call it after initTextStyle or setTextStyleColours, since both make the background light grey
// again.
void setLabelBackground(NumberLabelFormat* format) { format->style.background.colour = kWhiteColour; }

void applyCurveStyle(ChartCurve* curve, int full, int index) {
    const CurveStyleSets& sets = curveStyleSets;
    const int i = styleIndex(index);
    // The flag decides only how the marker is treated: with it, size, symbol, line and fill are
    // replaced; without it, the marker keeps its shape and takes just the colours.
    if (full) {
        curve->styleValue = sets.curveMarkerSet[i].size;
        curve->styleWord = sets.curveMarkerSet[i].symbol;
        curve->line1 = sets.markerLineSet[i];
        curve->fill1 = sets.markerFillSet[i];
    } else {
        curve->line1.colour = sets.markerLineSet[i].colour;
        curve->fill1.colour = sets.markerFillSet[i].colour;
        // Only the colour-only path resets the value labels. White has to come second, because
        // setTextStyleColours leaves the label background light grey.
        setTextStyleColours(&curve->valueLabels.style);
        curve->valueLabels.style.background.colour = kWhiteColour;
    }
    whitenBackground(&curve->fill1);
    curve->line2 = curve->line3 = curve->line4 = sets.curveLineSet[i];
    curve->line4.colour = kBlackColour;
    curve->fill2 = curve->fill3 = sets.curveFillSet[i];
    whitenBackground(&curve->fill2);
    whitenBackground(&curve->fill3);
}

void giveMissingMarkers(Chart* chart) {
    auto give = [](ChartCurve* curve, int index) {
        // Symbols 1 to 12 count as a marker; any other number is treated as missing.
        const bool hasSymbol = curve->styleWord >= 1 && curve->styleWord <= 12;
        if (curve->styleValue > 0 && hasSymbol) return;
        const MarkerEntry& marker = curveStyleSets.curveMarkerSet[styleIndex(index)];
        // Size and symbol are filled in separately. Curve 5 with size 0 and symbol 3 gets the size
        // of entry 4 and keeps symbol 3.
        if (curve->styleValue <= 0) curve->styleValue = marker.size;
        if (!hasSymbol) curve->styleWord = marker.symbol;
        // Line and fill are replaced only when neither is switched on, as the marker would
        // otherwise still be invisible. If one of them is on, both stay as they are.
        if (linebits::lineMode(curve->line1.packed) == 0 && curve->fill1.kind == 0) {
            curve->line1 = curveStyleSets.markerLineSet[styleIndex(index)];
            curve->fill1 = curveStyleSets.markerFillSet[styleIndex(index)];
            whitenBackground(&curve->fill1);
        }
    };
    give(&chart->templateCurve, 0);
    // Curve n uses entry n - 1, so curve 1 gets entry 0 and curve 32 entry 31. Slot 0 is left out,
    // here and in applyChartStyles.
    for (int n = 1; n <= 32; ++n) give(&chart->slots[n], n - 1);
}

void initCurve(ChartCurve* curve) {
    // Marker size and symbol are not set in this function, because the style call near the end
    // applies colours only. They keep the zeros of the fresh record until giveMissingMarkers or a
    // full style fills them.
    curve->yAxis = curve->xAxis = curve->zAxis = 0;
    curve->yColumn = curve->xColumn = curve->zColumn = 0;
    curve->devColumn = curve->devMinusColumn = curve->devXColumn = 0;
    curve->dataSet = 0;
    curve->labelValue = 0;
    curve->options5 = 0x20300000;
    curve->filterFlags = 0x40;
    curve->options6 = 0x441;
    curve->filter = nullptr;
    curve->hasFit = 0;
    curve->shapeWords[0] = 34;
    curve->shapeWords[1] = 100;
    curve->shapeWords[2] = 0;
    const double shapes[5] = {0.3, 1.0, 0.1, 75, 75};
    for (int k = 0; k < 5; ++k) curve->shapeValues[k] = shapes[k];
    curve->shapeValues[5] = 0.0;
    curve->curveWord1 = curve->curveWord2 = 0;
    curve->workValue = curve->curveValue = 0;
    curve->curveMode = 0;
    curve->defaultFeatures = 0x210;
    curve->allowedFeatures = 0;
    curve->labelAngle = 0;
    curve->labelSkip = 0;
    curve->labelCountdown = 1;
    curve->labelOffset = 0;
    // The result is not passed on: the user has been alerted by then, and the curve is completed
    // with a null prefix or suffix.
    initLabelFormat(&curve->valueLabels);
    curve->depthOffset = curve->inset = 0.0;
    curve->shapeValues[8] = 50;
    for (int k = 9; k <= 12; ++k) curve->shapeValues[k] = 0.0;
    curve->legendText = curve->curveText = nullptr;
    curve->sourceName[0] = 0;
    curve->fit = nullptr;
    curve->sectionShape = 0;
    curve->cornerCount = 4;
    // Has to come after initLabelFormat, which makes the label background light grey; this call
    // turns it white.
    applyCurveStyle(curve, 0, 0);
    curve->options = curve->options2 = curve->options3 = curve->options4 = 0;
}

namespace {

// The axis line, its ticks and tick sets, its background and its scale.
void initAxisLines(ChartAxis* axis) {
    axis->placement = 0;
    axis->axisLine = lineWith(300, 1);
    // Both tick lines begin as copies of the axis line, width 300, and can be changed
    // independently afterwards.
    axis->tickLine = axis->minorTickLine = axis->axisLine;
    axis->backgroundFrame = kHiddenLine;
    axis->backgroundFill = kEmptyFill;
    axis->backgroundFill.colour = kLightGreyColour;
    whitenBackground(&axis->backgroundFill);
    axis->flags = 0x20064018;
    axis->flags2 = 0;

    for (AxisTickSet& set : axis->tickSets) {
        set.flags = 0;
        // Each tick set starts with an empty list that owns no memory.
        set.values = {0, nullptr};
        set.line = lineWith(200, 3);
        set.length = 0;
        set.value = 0;
        set.workValue = 0.0;
    }

    axis->scaleTransform = 0;
    axis->tickSize = 2000;
    axis->tickLength = 2000;
    axis->minorTickLength = 1000;
    axis->minorStep = 4;
    axis->minimum = 1.0;
    axis->maximum = 9.0;
    axis->tickListText = axis->backgroundText = axis->extraText = axis->minorTickListText = nullptr;
}

// Where the axis stands: the first three records take the axis length of the
// preferences, the others the length of further axes.
void placeAxis(ChartAxis* axis, int recordIndex) {
    axis->originX = chartPreferences.axisOriginX;
    axis->originY = chartPreferences.axisOriginY;
    axis->offset = 0.0;
    // Records 0 to 2 get the main length; a higher or negative index gets the other length.
    axis->length = recordIndex >= 0 && recordIndex < 3 ? chartPreferences.axisLength : chartPreferences.otherAxisLength;
    // Derived from the length just set, so the order matters: a length of 100000 gives a gap of
    // 4000.
    axis->chainGap = axis->length / 25;
    axis->chainOffset = 0.0;
    std::memset(axis->offsets, 0, sizeof axis->offsets);
    axis->offsetValue = 0;
}

// Both label formats and the title. 0 when a text could not be allocated.
int initAxisLabels(ChartAxis* axis) {
    int ok = 1;
    NumberLabelFormat& labels = axis->labels;
    setNationalNumberFormat(&labels);
    labels.digits = 6;
    labels.exponentForm = 0;
    labels.exponent = 0;
    // The value is 0 for axis labels, where initLabelFormat sets 1 for the labels of curves.
    labels.value = 0;
    labels.kept = 0;
    ok &= setEmptyText(&labels.prefix);
    ok &= setEmptyText(&labels.suffix);
    initTextStyle(&labels.style);
    labels.style.charStyle.alignment = 4;
    // Together with the next line this turns the 0x61 of initTextStyle into 0x43.
    labels.style.flags &= ~0x20;
    labels.style.flags |= 0x2;
    // The second format is made from the first, so everything both should share has to be set
    // above this call. A failure is reported and noted, but the rest of the axis is still filled.
    if (!initTextStyleCopy(&axis->labels2, &labels)) {
        alertChartOutOfMemory();
        ok = 0;
    }
    // The minor labels start switched off: on, every minor tick of a new
    // chart would carry a label, and a short axis shows them as one block.
    axis->labels2.style.flags =
        static_cast<decltype(axis->labels2.style.flags)>((axis->labels2.style.flags | 0x20) & ~0x2);

    initTextStyle(&axis->titleStyle);
    axis->titleStyle.charStyle.alignment = 2;
    axis->titleStyle.flags &= ~0x20;
    // Null stands for no title, so unlike the label prefix and suffix it needs no allocation and
    // cannot fail.
    axis->titleText = nullptr;
    axis->titleOption = 0;
    axis->unitText[0] = 0;

    axis->labelDistance = axis->labelDistance2 = 2000;
    axis->labelOption = axis->labelOption2 = 0;
    axis->labelDivisor = 1.0;
    return ok;
}

// The three marks of an axis, alike.
void initAxisMarks(ChartAxis* axis) {
    AxisMark& mark = axis->marks[0];
    mark.kind = 0;
    mark.size1 = mark.size2 = 2000;
    mark.text = nullptr;
    mark.option = 0;
    mark.line = lineWith(500, 1);
    initTextStyle(&mark.style);
    mark.style.charStyle.alignment = 2;
    mark.style.flags &= ~0x20;
    // Plain copies work because the text is still null. With a text set, all three marks would
    // hold the same pointer.
    axis->marks[1] = axis->marks[2] = mark;
}

} // namespace

int initAxis(ChartAxis* axis, int recordIndex) {
    initAxisLines(axis);
    placeAxis(axis, recordIndex);
    // The result is kept and returned only at the end, so an axis with a failed text still has all
    // its other fields set.
    const int ok = initAxisLabels(axis);
    initAxisMarks(axis);

    axis->renderOption = 0;
    axis->renderOption2 = 1;
    axis->valueMode = 1;
    axis->dateFlags = 0;
    axis->dateTokens[0] = 0;
    axis->labelTokens[0] = 0;
    axis->scaleFactor = 0.0;
    axis->itemExtent = ExtentBox{};
    axis->chainPrevious = axis->chainNext = -1;
    axis->workPointer = nullptr;
    axis->drawnItems = axis->drawnItems2 = nullptr;
    axis->extraValue = 0;
    // Needs the tick length from initAxisLines; 2000 gives 1000. Code that changes the tick length
    // later has to update this half as well.
    axis->halfTickLength = axis->tickLength / 2;
    return ok;
}

void setBoxColours(ChartValueBox* box) {
    // Frame and fill are replaced as whole records, not just in their colours, so a width or angle
    // chosen earlier does not survive this call.
    box->frame = kVisibleLine;
    box->fill = kWhiteFill;
    whitenBackground(&box->fill);
}

void initValueBox(ChartValueBox* box) {
    *box = ChartValueBox{};
    box->value2 = 2000;
    box->values2[0] = 100.0;
    box->values2[1] = 30.0;
    box->option = 1;
    box->option2 = 140;
    box->frame.width = 300;
    box->fill.angle = 0;
    box->workWord = 1;
    box->decimalSeparator = chartDecimalSeparator();
    box->thousandsSeparator = chartThousandsSeparator();
    // Boxes start with four decimals, whereas curve and axis labels take the national number of
    // digits.
    box->decimals = 4;
    box->digits = 4;
    box->exponentForm = 0;
    box->exponent = 0;
    box->kept = 0;
    box->value = 1;
    setBoxColours(box);
}

void initLegendBox(Chart* chart) {
    chart->legendFlags = 0;
    chart->legendOption = 1;
    chart->legendFrame = kVisibleLine;
    chart->legendFill = kWhiteFill;
    whitenBackground(&chart->legendFill);
}

void setTitleFillColours(Chart* chart) {
    for (ChartTitle& title : chart->titles) {
        // Sets only the colour and background, so it has to run after a title's fill has been
        // copied from a template.
        title.style.background.colour = kDarkGreyColour;
        whitenBackground(&title.style.background);
    }
}

namespace {

// The chart record's own words: origin, version, layout mode and flags.
void initChartHeader(Chart* chart, const ChartPreferences& prefs) {
    // Works out to 105000, and the line below to 150000.
    chart->originX = static_cast<int32_t>(21 * 10000 / 2);
    chart->originY = static_cast<int32_t>(30 * 10000 / 2);
    chart->tableName = nullptr;
    // A preference of 0 means no choice and gives 2.
    chart->creationOptions = prefs.newChartOptions ? prefs.newChartOptions : 2;
    chart->version = kChartRecordVersion;
    chart->headerValue = 0;
    chart->groupSwitches = 0;

    chart->layoutMode = prefs.axisAtZ ? 0x201 : 1;
    // Current and previous layout start equal, so comparing them shows no change on a new chart.
    chart->previousLayoutMode = chart->layoutMode;

    chart->renderRatio = 0.8;
    copyFixedText(chart->rolePattern, prefs.rolePattern);
    chart->statisticsWindow = nullptr;
    chart->renderOption = 0;
    chart->renderOption2 = 1;
    chart->kindFlags = chart->previousKindFlags = 0;
    chart->previousStateFlags = 0;
    chart->stateFlags = 0x2180183;
    // The preference and the state bit have opposite senses: the bit is set when the preference is
    // off.
    if (!prefs.zeroInRange) chart->stateFlags |= chartstate::zeroNotInRange;
    chart->layoutWord = 0;
    chart->plotGroup = chart->secondGroup = 0;
    chart->plotGroup2 = chart->secondGroup2 = 2;
}

void initChartView(ChartView& view) {
    view.extents[0] = 10 * 10000.0;
    view.extents[1] = 2.5 * 10000.0;
    view.extents[2] = 40 * 10000.0;
    view.viewFlag = 1;
    const double lengths[3] = {80 * 10000.0, 50 * 10000.0, 10 * 10000.0};
    // Both sets receive the same three lengths, 800000, 500000 and 100000; they differ only in the
    // fourth value, 80 against 70.
    for (int k = 0; k < 3; ++k) view.set1[k] = view.set2[k] = lengths[k];
    view.set1[3] = 80.0;
    view.set2[3] = 70.0;
    view.angles[0] = view.angles[1] = view.angles[2] = 0.0;
    view.workWords[0] = view.workWords[1] = 1;
    view.workWord = 0;
}

void initTableLayout(TableChartLayout& table, const ChartPreferences& prefs) {
    table.values[0] = 0.2;
    table.values[1] = 0.2;
    table.values[2] = prefs.axisOriginX;
    // The sum of origin and length: an origin of 50000 and a length of 80000 give 130000.
    table.values[3] = prefs.axisOriginY + prefs.otherAxisLength;
    table.mode = 2;
    table.flags = 0x1037;
    table.values2[0] = table.values2[1] = 0.0;
    table.values2[2] = table.values2[3] = -1.0;
    table.index1 = table.index2 = -1;
    table.value = 0;
}

void initPlaces(Chart* chart) {
    chart->placeCount = 0;
    chart->places = nullptr;
    chart->placeOffsets = nullptr;
    for (FixedPlace& place : chart->fixedPlaces) {
        place.values[0] = place.values[1] = 0.0;
        place.flags = 0;
    }
}

// The three titles, without text, in the character styles of the preferences.
void initTitles(Chart* chart, const ChartPreferences& prefs) {
    for (int t = 0; t < 3; ++t) {
        ChartTitle& title = chart->titles[t];
        title.text = nullptr;
        // Each title has its own character style in the preferences, while frame, fill and flags
        // are the same for all three.
        title.style.charStyle = prefs.titleStyles[t];
        title.style.frame = kHiddenLine;
        title.style.background = kEmptyFill;
        title.style.background.angle = 90;
        title.style.margin = 0;
        title.style.storedValue = 0;
        title.style.angle = 0;
        title.style.flags = 2;
    }
    setTitleFillColours(chart);
}

} // namespace

void initChart(Chart* chart) {
    const ChartPreferences& prefs = chartPreferences;
    initCurve(&chart->templateCurve);
    for (ChartCurve& curve : chart->slots) initCurve(&curve);
    initChartHeader(chart, prefs);

    initValueBox(&chart->valueBoxes[0]);
    initValueBox(&chart->valueBoxes[1]);
    // Set after initValueBox, which clears the whole box and would wipe out these flags.
    chart->valueBoxes[0].value1 = kNewLegendFlags;
    chart->valueBoxes[1].value1 = 0x200;
    initLegendBox(chart);

    chart->currentElement = -1;
    resetExtent3D(&chart->outputExtent);
    for (int32_t& margin : chart->margins) margin = 1;
    initChartView(chart->view);

    chart->kind = chartKindNone;
    chart->previousSubtype = 0;
    chart->subtype = 0;
    chart->layoutCache = nullptr;
    chart->workPointer = nullptr;
    chart->statisticsText = nullptr;

    initArray(&chart->userSymbols, sizeof(UserSymbol*));
    initArray(&chart->wordList, sizeof(int16_t));

    initTextStyle(&chart->legendStyle);
    // These lines adjust what initTextStyle has just written: the margin becomes 0 and the flags
    // go from 0x61 to 0x41.
    chart->legendStyle.margin = 0;
    chart->legendStyle.charStyle.alignment = 1;
    chart->legendStyle.flags &= ~0x20;

    // Only the data pointer is cleared here; the other members of these arrays rely on the chart
    // having been zero-filled.
    for (DynArray& objects : chart->curveObjects) objects.data = nullptr;
    // Results are ignored, as with the chart name below: a failed text has been reported and stays
    // null, and the caller gets no sign of it.
    for (int i = 0; i < kChartAxisCount; ++i) initAxis(&chart->axes[i], i);
    initTableLayout(chart->tableLayout, prefs);
    initPlaces(chart);
    setEmptyText(&chart->chartName);
    initTitles(chart, prefs);

    chart->valueMatrix = ValueMatrix{};
    chart->currentElementId = 0;
    chart->lineSegmentValue = 0;
}

void applyChartStyles(Chart* chart, int withAreas, int full) {
    applyCurveStyle(&chart->templateCurve, full, 0);
    // Runs over the curves whether or not they are in use, so one added later already has its
    // style.
    for (int n = 1; n <= 32; ++n) applyCurveStyle(&chart->slots[n], full, n - 1);

    // initChart does not set the frames and fills of the two areas; they get their first values
    // here, so a new chart needs one call with this flag.
    if (withAreas) {
        chart->plotFill = kBlackFill;
        // The preference replaces the black of the template, whose other fields remain.
        chart->plotFill.colour = chartPreferences.plotAreaColour;
        whitenBackground(&chart->plotFill);
        chart->plotFrame = kVisibleLine;
        chart->secondFrame = chart->plotFrame;
        chart->secondFill = kBlackFill;
        chart->secondFill.colour = chartPreferences.secondAreaColour;
        whitenBackground(&chart->secondFill);
    }

    // Also runs without the areas flag, and then resets only the frame colours, leaving width and
    // line type alone.
    chart->plotFrame.colour = kVisibleLine.colour;
    chart->secondFrame.colour = kVisibleLine.colour;
    // Axes get black lines and texts only. Their widths, line types, sizes and background fill
    // stay as they were, even with the full flag.
    for (ChartAxis& axis : chart->axes) {
        axis.axisLine.colour = kBlackColour;
        axis.tickLine.colour = kBlackColour;
        axis.minorTickLine.colour = kBlackColour;
        for (AxisTickSet& set : axis.tickSets) set.line.colour = kBlackColour;
        for (AxisMark& mark : axis.marks) mark.line.colour = kBlackColour;
        axis.labels.style.charStyle.colour = kBlackColour;
        axis.labels2.style.charStyle.colour = kBlackColour;
        axis.titleStyle.charStyle.colour = kBlackColour;
    }
}
