// The encodings of chart records: the primitive items (LE16, LE32, F64, raw
// bytes, NUL-ended and counted texts) and the composite records (LINE, FILL,
// CHARSTYLE, TEXTSTYLE, LABELFORMAT, VALUEBOX, TICKSET, MARK, FILTER, FIT),
// each written in the version-80 form and read in the form of the context's
// version. Every reader throws ChartFileError when the record ends early or
// holds an impossible count; every writer throws it when a write fails.
#pragma once
#include <cstdint>

#include "chart/model/chartfile.h"

// Error codes carried by ChartFileError.
inline constexpr int kChartShortRead = 1;
inline constexpr int kChartDamaged = 2;
inline constexpr int kChartNoMemory = 3;
inline constexpr int kChartWriteFailed = 4;

void putLe16(ChartFileContext& ctx, int32_t value); // the low 16 bits
void putLe32(ChartFileContext& ctx, int32_t value);
void putF64(ChartFileContext& ctx, double value);
void putRaw(ChartFileContext& ctx, const void* data, int32_t count);
void putZstr(ChartFileContext& ctx, const char* text);
void putCstr(ChartFileContext& ctx, const char* text);
void putColour(ChartFileContext& ctx, const ColourRecord& colour);
void putLine(ChartFileContext& ctx, const LineStyleEntry& line);
void putFill(ChartFileContext& ctx, const FillStyleEntry& fill);
void putCharStyle(ChartFileContext& ctx, const CharStyle& style);
void putTextStyle(ChartFileContext& ctx, const ChartTextStyle& style);
void putLabelFormat(ChartFileContext& ctx, const NumberLabelFormat& format);
void putValueBox(ChartFileContext& ctx, const ChartValueBox& box);
void putTickSet(ChartFileContext& ctx, const AxisTickSet& set);
void putMark(ChartFileContext& ctx, const AxisMark& mark);
// A null filter or fit writes the zero record.
void putFilter(ChartFileContext& ctx, const CurveFilter* filter);
void putFit(ChartFileContext& ctx, const CurveFit* fit);

// Reading position: the bytes the record may still hold. Throws kChartDamaged
// when `count` items of `itemBytes` bytes each cannot be behind the position.
void requireBytes(ChartFileContext& ctx, int64_t count, int64_t itemBytes);
int16_t getLe16(ChartFileContext& ctx);
int32_t getLe32(ChartFileContext& ctx);
double getF64(ChartFileContext& ctx);
void getRaw(ChartFileContext& ctx, void* buffer, int32_t count);
void skipBytes(ChartFileContext& ctx, int32_t count);
// A NUL-ended text into a field of `size` bytes; a text that does not fit
// its field is a damaged record.
void getZstr(ChartFileContext& ctx, char* field, int32_t size);
// A counted text as a new owned block (null for the count 0), replacing and
// releasing the old one in *owned. With emptyForNull a null text reads as an
// empty one.
void getCstr(ChartFileContext& ctx, char** owned, bool emptyForNull = false);
// A counted text whose failure does not fail the record: a damaged length or a
// failed allocation leaves the field null and reading goes on.
void getCstrLenient(ChartFileContext& ctx, char** owned);
// A block of allocMem; lack of memory throws kChartNoMemory with the flag set.
void* allocRecordBlock(ChartFileContext& ctx, int64_t bytes);
void getLine(ChartFileContext& ctx, LineStyleEntry& line);
void getFill(ChartFileContext& ctx, FillStyleEntry& fill);
void getCharStyle(ChartFileContext& ctx, CharStyle& style);
void getTextStyle(ChartFileContext& ctx, ChartTextStyle& style);
void getLabelFormat(ChartFileContext& ctx, NumberLabelFormat& format);
void getValueBox(ChartFileContext& ctx, ChartValueBox& box);
// Reads the stored count and gives the set that many zero values, so that no
// code reads values that are not there.
void getTickSet(ChartFileContext& ctx, AxisTickSet& set);
void getMark(ChartFileContext& ctx, AxisMark& mark);
void getFilter(ChartFileContext& ctx, CurveFilter& filter);
void getFit(ChartFileContext& ctx, CurveFit& fit);

// The colour fix of records before 74: a colour without black share whose
// red, green and blue are equal gets 255 minus red as black share.
void fixGreyColour(ColourRecord& colour);
