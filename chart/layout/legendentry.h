// The entries of a chart's legend: for each drawn curve a small sample of
// how the curve is drawn (line, markers, bar, error bars) and its legend
// text, built in a list of its own with its top-left corner at the origin.
// The legend layout (legendlayout.h) places the entries later.
//
// Legend fields under the names of this code: legendTextStyle =
// Chart::legendStyle (textPadX = margin, textPadY = storedValue,
// textOptions = flags); legendOptions = byte 1 and legendTextOptions = byte
// 2 of valueBoxes[0].value1 (legendLegendFlags below); a curve's legendFlags
// = legendSymbolWord, markerSize = styleValue, markerSymbol = styleWord,
// markerBars = shapeWords[2] (getMarkerBars); its line attributes = line2,
// alternative line attributes (fit lines) = line4, error-bar attributes =
// line3, marker attributes = line1 with fill1, bar attribute data = fill2.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;
struct RecordList;

// The entry of one curve slot: its own primitives (owned until the legend is
// built) and its box in drawing units (left 0, top 0, right = width, bottom =
// minus the height).
struct LegendEntry {
    RecordList* primitives;
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
};

inline constexpr int kLegendEntryCount = 33; // slots 0 to 32

// Sample flags of a curve (its legendSymbolWord) read by the legend.
namespace legendsample {
constexpr uint32_t line = 0x1;
constexpr uint32_t marker = 0x2;
constexpr uint32_t dropLine = 0x4;
constexpr uint32_t crossLine = 0x8;
constexpr uint32_t bar = 0x10;
constexpr uint32_t errorBoth = 0x20;
constexpr uint32_t errorUp = 0x40;
constexpr uint32_t errorDown = 0x80;
constexpr uint32_t errorSideways = 0x100;
constexpr uint32_t errorRight = 0x200;
constexpr uint32_t errorLeft = 0x400;
constexpr uint32_t openCircle = 0x4000;
constexpr uint32_t filledCircle = 0x8000;
constexpr uint32_t enlarged = 0x10000;
constexpr uint32_t fitLine = 0x10000000;
} // namespace legendsample

// Bits of the legend's flag word (valueBoxes[0].value1): the arrangement in
// byte 0, the options in byte 1, the text options in byte 2.
namespace legendflag {
constexpr uint32_t rows = 0x01;
constexpr uint32_t columns = 0x02;
constexpr uint32_t reverse = 0x04;
constexpr uint32_t below = 0x80;
constexpr uint32_t right = 0x0100;
constexpr uint32_t textsOnly = 0x0400;
constexpr uint32_t off = 0x0800;
constexpr uint32_t fitResults = 0x100000;
constexpr uint32_t allResults = 0x200000;
constexpr uint32_t textsByBarColour = 0x400000;
constexpr uint32_t textsOnBarBoxes = 0x800000;
} // namespace legendflag

// The entry of slot n (0..32) of the running computation, or null outside
// one.
LegendEntry* getLegendEntry(const Chart* chart, int32_t slot);
// Frees the lists of every entry of the running computation.
void freeLegendEntries(Chart* chart);

// The markup prefix that names the curve's linked data file ("name//" in
// the legend text style) in a new heap text in *out, empty when the chart
// has one data link, the link is a new table or the Y column asks for none.
// 1, or 0 with *out null when memory ran out.
int16_t getDataSourcePrefix(Chart* chart, char** out, const ChartCurve* curve);
// Gives curve curveNo a default legend text when it has none: the prefix,
// then the column (useColumnNames) or row name nameIndex, the extra text,
// and " - " with the name of row rowIndex. 1 (also when there is nothing to
// do), 0 with the text cleared and the error bit set when memory ran out.
int16_t buildCurveLegendText(Chart* chart, int16_t useColumnNames, int32_t curveNo, int32_t nameIndex, int32_t rowIndex,
                             const char* text);
// Whether the legend text of curve slot curveNo is the one built for it
// from the name of its Y column (the text is kept either way). A text the
// user gave differs from it.
bool isColumnLegendText(Chart* chart, int32_t curveNo);
// Builds the entry of curve curveNo from the samples the renderer drew. 1
// when the entry exists afterwards or is not wanted, 0 with the error bit
// set when memory ran out or the text could not be measured (a legend text
// made in this call is then cleared again).
int16_t emitLegendEntry(Chart* chart, int32_t curveNo, uint32_t sampleFlags, const char* extraText);
