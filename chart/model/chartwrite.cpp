// Writing chart records (version 80): the version word, the font table and
// the body sections, field by field.
#include <cstring>
#include <initializer_list>

#include "chart/model/chartalert.h"
#include "chart/model/chartextensions.h"
#include "chart/model/chartfile.h"
#include "chart/model/chartfileio.h"
#include "framework/base/missingvalue.h"
#include "framework/files/streamfile.h"
#include "graphics/fontman.h"

namespace {

// Adds the face of `font` at the front of the table unless it is there.
void addFont(ChartFileContext& ctx, int16_t font) {
    ChartFontEntry entry{};
    int16_t codePage = -1;
    // A font without a name is entered with an empty one, so all such fonts share a single entry.
    if (!getFontName(font, entry.faceName, &codePage)) entry.faceName[0] = '\0';
    entry.faceName[31] = '\0';
    // Overrides the code page that getFontName delivered. Entries therefore differ by face name
    // alone, and each is written with -1.
    entry.codePage = -1;
    for (int32_t i = 0; i < ctx.fontTable.count; ++i) {
        const auto* known = static_cast<const ChartFontEntry*>(getArrayItem(&ctx.fontTable, i));
        if (known->codePage == entry.codePage && std::strcmp(known->faceName, entry.faceName) == 0) return;
    }
    // Inserting at index 0 turns the order round: fonts A and then B leave the table as B, A, so
    // the font met last for the first time is written first.
    if (!insertArrayItem(&ctx.fontTable, 0, &entry)) {
        alertChartOutOfMemory();
        ctx.outOfMemory = 1;
        // Leaves the whole walk over the chart; writeChart catches it, frees the table and returns
        // 0.
        throw ChartFileError{kChartNoMemory};
    }
}

// The fonts in the order of first use: value labels of slots 0 to 32 and of
// the template, the legend, the titles, then per axis its labels, second
// labels, title and marks.
void buildFontTable(ChartFileContext& ctx, const Chart& chart) {
    // The order of this walk decides the order of the table in the file, so moving one of these
    // loops changes the bytes written for the same chart.
    for (const ChartCurve& slot : chart.slots) addFont(ctx, slot.valueLabels.style.charStyle.font);
    addFont(ctx, chart.templateCurve.valueLabels.style.charStyle.font);
    addFont(ctx, chart.legendStyle.charStyle.font);
    for (const ChartTitle& title : chart.titles) addFont(ctx, title.style.charStyle.font);
    for (const ChartAxis& axis : chart.axes) {
        addFont(ctx, axis.labels.style.charStyle.font);
        addFont(ctx, axis.labels2.style.charStyle.font);
        addFont(ctx, axis.titleStyle.charStyle.font);
        for (const AxisMark& mark : axis.marks) addFont(ctx, mark.style.charStyle.font);
    }
}

void writeFontTable(ChartFileContext& ctx) {
    // The count is big-endian, like the version word, while the code pages below are
    // little-endian. writeBe16 reports failure by its result, which has to be turned into the
    // exception that writeChart catches.
    if (!writeBe16(ctx.stream, static_cast<int16_t>(ctx.fontTable.count))) throw ChartFileError{kChartWriteFailed};
    for (int32_t i = 0; i < ctx.fontTable.count; ++i) {
        const auto* entry = static_cast<const ChartFontEntry*>(getArrayItem(&ctx.fontTable, i));
        putZstr(ctx, entry->faceName);
        putLe16(ctx, entry->codePage);
    }
}

void putExtent(ChartFileContext& ctx, const ExtentBox& box) {
    // All three minimum coordinates come before the maximum ones, not in pairs per axis.
    for (int32_t v : {box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ}) putLe32(ctx, v);
}

// A text field of the record: at most size - 1 characters.
void putField(ChartFileContext& ctx, const char* field, size_t size) {
    // The copy supplies the terminator that a completely filled field lacks. The size must lie
    // between 1 and 260: 0 would wrap in size - 1, and more than 260 could overrun this buffer.
    char text[260];
    const size_t n = strnlen(field, size - 1);
    std::memcpy(text, field, n);
    text[n] = '\0';
    putZstr(ctx, text);
}

// The sequence of calls is the record layout itself: fields carry no names or tags, so moving,
// adding or dropping one shifts everything behind it for whoever reads the record.
void writeChartHeader(ChartFileContext& ctx, const Chart& chart) {
    putCstr(ctx, chart.tableName);
    putLe16(ctx, chart.creationOptions);
    putLe32(ctx, chart.headerValue);
    putLe16(ctx, chart.groupSwitches);
    putLe32(ctx, chart.originX);
    putLe32(ctx, chart.originY);
    putLe32(ctx, chart.curveCount);
    putLe32(ctx, chart.checkValue);
    putField(ctx, chart.rolePattern, sizeof chart.rolePattern);
    putLe32(ctx, static_cast<int32_t>(chart.kindFlags));
    putLe32(ctx, static_cast<int32_t>(chart.previousKindFlags));
    putLe32(ctx, static_cast<int32_t>(chart.stateFlags));
    putLe32(ctx, static_cast<int32_t>(chart.previousStateFlags));
    putLe16(ctx, chart.renderOption);
    putF64(ctx, chart.renderRatio);
    putLe16(ctx, chart.renderOption2);
    putFill(ctx, chart.plotFill);
    putLine(ctx, chart.plotFrame);
    putLe16(ctx, chart.plotGroup);
    putLe16(ctx, chart.plotGroup2);
    putFill(ctx, chart.secondFill);
    putLine(ctx, chart.secondFrame);
    putLe16(ctx, chart.secondGroup);
    putLe16(ctx, chart.secondGroup2);
    putCstr(ctx, chart.statisticsText);
    putLe16(ctx, chart.kind);
    putLe16(ctx, chart.subtype);
    putLe16(ctx, chart.previousSubtype);
    // The values leave in the order 0, 1, 4, 2, 3, 5, then surface word 1 before word 0, and value
    // 6 last. A plain index loop would exchange fields in the file.
    for (int i : {0, 1, 4, 2, 3, 5}) putF64(ctx, chart.surfaceValues[i]);
    putLe16(ctx, chart.surfaceWords[1]);
    putLe16(ctx, chart.surfaceWords[0]);
    putF64(ctx, chart.surfaceValues[6]);
    // The count is written as 0 unless both place arrays exist. The two loops over places below
    // use this same number, so the entries written agree with the stored count.
    const int16_t places = chart.places && chart.placeOffsets && chart.placeCount > 0 ? chart.placeCount : 0;
    putLe16(ctx, places);
    // The fixed places have no count of their own, because the array's size is part of the format;
    // they stand between the count of places and the places' offsets.
    for (const FixedPlace& fixed : chart.fixedPlaces) {
        for (double v : fixed.values) putF64(ctx, v);
        putLe16(ctx, fixed.flags);
    }
    for (int16_t i = 0; i < places; ++i) {
        putLe32(ctx, chart.placeOffsets[i][0]);
        putLe32(ctx, chart.placeOffsets[i][1]);
    }
    putLe16(ctx, chart.layoutMode);
    putLe16(ctx, chart.previousLayoutMode);
    putLe16(ctx, chart.sectorOption);
    putLe16(ctx, chart.sectorOption2);
    putValueBox(ctx, chart.valueBoxes[0]);
    putValueBox(ctx, chart.valueBoxes[1]);
    // Second half of the places: their offsets went out before the layout modes, their coordinates
    // and flags follow only after the value boxes.
    for (int16_t i = 0; i < places; ++i) {
        putF64(ctx, chart.places[i].x);
        putF64(ctx, chart.places[i].y);
        putLe16(ctx, chart.places[i].flags);
    }
    putTextStyle(ctx, chart.legendStyle);
    for (const ChartTitle& title : chart.titles) {
        putCstr(ctx, title.text);
        putTextStyle(ctx, title.style);
    }
    const ChartView& view = chart.view;
    putLe16(ctx, view.viewFlag);
    for (double v : view.extents) putF64(ctx, v);
    for (double v : view.set1) putF64(ctx, v);
    for (double v : view.set2) putF64(ctx, v);
    for (double v : view.angles) putF64(ctx, v);
    for (int32_t m : chart.margins) putLe32(ctx, m);
    // The list is written only if its elements are 16 bits wide, since they are read as int16_t
    // below. The count is capped to fit its own 16-bit field: of 40000 words the first 32767 are
    // written.
    const int32_t words = chart.wordList.data && chart.wordList.elementSize == sizeof(int16_t)
                              ? (chart.wordList.count < INT16_MAX ? chart.wordList.count : INT16_MAX)
                              : 0;
    putLe16(ctx, words);
    for (int32_t i = 0; i < words; ++i) putLe16(ctx, *static_cast<const int16_t*>(getArrayItem(&chart.wordList, i)));
    putCstr(ctx, chart.chartName);
    putExtent(ctx, chart.outputExtent);
    putExtent(ctx, chart.legendExtent);
    // layoutFlags is cast so that all members of the list have one type; its bits are unchanged.
    for (int32_t v : {static_cast<int32_t>(chart.layoutFlags), chart.bottomXInUse, chart.topXInUse, chart.leftYInUse,
                      chart.rightYInUse, chart.zInUse, chart.z2InUse, chart.layoutCurveCount})
        putLe32(ctx, v);
    putLe32(ctx, chart.legendFlags);
    putLine(ctx, chart.legendFrame);
    putFill(ctx, chart.legendFill);
    putLe16(ctx, chart.legendOption);
}

// Serves both the axes inside a chart record and the separate axis record of writeAxisRecord, so a
// change to the layout here alters both formats.
void writeAxisSection(ChartFileContext& ctx, const ChartAxis& axis) {
    for (double v : {axis.originX, axis.originY, axis.offset, axis.length, axis.minimum, axis.maximum}) putF64(ctx, v);
    // Only the first five values go here; the sixth, which convertOldSpanAxis fills with the first
    // labelled value, follows after the major step.
    for (int i = 0; i < 5; ++i) putF64(ctx, axis.values[i]);
    putF64(ctx, axis.majorStep);
    putF64(ctx, axis.values[5]);
    putLe16(ctx, axis.placement);
    putLe16(ctx, axis.minorStep);
    putLine(ctx, axis.axisLine);
    putLine(ctx, axis.tickLine);
    putLe32(ctx, axis.tickLength);
    putLine(ctx, axis.minorTickLine);
    putLe32(ctx, axis.minorTickLength);
    putTickSet(ctx, axis.tickSets[0]);
    putTickSet(ctx, axis.tickSets[1]);
    putF64(ctx, axis.labelDivisor);
    putLe32(ctx, axis.offsets[0][0]);
    putLe32(ctx, axis.offsets[0][1]);
    // offsetValue stands between the first offset pair and the other nine, which is why pair 0 is
    // written outside the loop.
    putLe32(ctx, axis.offsetValue);
    for (int i = 1; i < 10; ++i) {
        putLe32(ctx, axis.offsets[i][0]);
        putLe32(ctx, axis.offsets[i][1]);
    }
    putLe32(ctx, axis.tickSize);
    putLabelFormat(ctx, axis.labels);
    putLe32(ctx, axis.labelDistance);
    putLe16(ctx, axis.labelOption);
    putLabelFormat(ctx, axis.labels2);
    putLe32(ctx, axis.labelDistance2);
    putLe16(ctx, axis.labelOption2);
    putCstr(ctx, axis.titleText);
    putTextStyle(ctx, axis.titleStyle);
    putLe16(ctx, axis.titleOption);
    // Six raw bytes instead of a string, so the field takes the same space whatever text it holds.
    putRaw(ctx, axis.unitText, 6);
    putLe16(ctx, axis.scaleTransform);
    for (const AxisMark& mark : axis.marks) putMark(ctx, mark);
    putLe16(ctx, axis.renderOption);
    putLe16(ctx, axis.renderOption2);
    putLe16(ctx, axis.valueMode);
    putLe16(ctx, axis.dateFlags);
    for (uint16_t token : axis.labelTokens) putLe16(ctx, token);
    for (uint16_t token : axis.dateTokens) putLe16(ctx, token);
    putCstr(ctx, axis.tickListText);
    putLe16(ctx, axis.chainPrevious);
    putLe16(ctx, axis.chainNext);
    putF64(ctx, axis.chainGap);
    // The flags stand between the chain gap and the chain offset, not next to the other chain
    // fields or flags2.
    putLe32(ctx, static_cast<int32_t>(axis.flags));
    putF64(ctx, axis.chainOffset);
    putLe32(ctx, static_cast<int32_t>(axis.flags2));
    putLine(ctx, axis.backgroundFrame);
    putFill(ctx, axis.backgroundFill);
    putCstr(ctx, axis.backgroundText);
    putLe32(ctx, axis.extraValue);
    putLe32(ctx, axis.halfTickLength);
    putCstr(ctx, axis.extraText);
}

// Two parts of this section are optional, the filter and the fit. The field that announces each is
// written ahead of it, and this order must be kept so that a reader knows whether the part
// follows.
void writeCurveSection(ChartFileContext& ctx, const ChartCurve& curve) {
    putLe16(ctx, curve.yAxis);
    putLe16(ctx, curve.xAxis);
    putLe16(ctx, curve.zAxis);
    for (int32_t v :
         {curve.xColumn, curve.yColumn, curve.zColumn, curve.devColumn, curve.devMinusColumn, curve.devXColumn})
        putLe32(ctx, v);
    putLe16(ctx, curve.dataSet);
    putLe32(ctx, curve.workValue);
    for (int16_t w : curve.shapeWords) putLe16(ctx, w);
    for (uint32_t v : {curve.options, curve.options2, curve.options3, curve.options4, curve.options5, curve.filterFlags,
                       curve.options6})
        putLe32(ctx, static_cast<int32_t>(v));
    // Only the low four bits call for a filter: flags of 0x12 write one, flags of 0x10 do not,
    // though the flags themselves are stored in both cases.
    if (curve.filterFlags & 0xF) putFilter(ctx, curve.filter);
    putLe16(ctx, curve.curveWord1);
    putLe16(ctx, curve.curveWord2);
    putLe32(ctx, curve.curveValue);
    putLe16(ctx, curve.curveMode);
    putLe16(ctx, curve.hasFit);
    putLabelFormat(ctx, curve.valueLabels);
    putLe32(ctx, curve.labelValue);
    for (double v : curve.shapeValues) putF64(ctx, v);
    putLe16(ctx, curve.sectionShape);
    putLe16(ctx, curve.cornerCount);
    putF64(ctx, curve.inset);
    putF64(ctx, curve.depthOffset);
    putLe32(ctx, static_cast<int32_t>(curve.defaultFeatures));
    putLe32(ctx, static_cast<int32_t>(curve.allowedFeatures));
    putLe16(ctx, curve.labelAngle);
    putLe16(ctx, curve.labelSkip);
    putLe16(ctx, curve.labelCountdown);
    putLe32(ctx, curve.labelOffset);
    putCstr(ctx, curve.legendText);
    putField(ctx, curve.sourceName, sizeof curve.sourceName);
    // Decided by the hasFit word written above and not by the pointer, because that word is all
    // the record says about whether a fit follows.
    if (curve.hasFit) putFit(ctx, curve.fit);
    putLe32(ctx, curve.styleValue);
    putLe16(ctx, curve.styleWord);
    putFill(ctx, curve.fill1);
    for (const LineStyleEntry* line : {&curve.line1, &curve.line2, &curve.line3, &curve.line4}) putLine(ctx, *line);
    putFill(ctx, curve.fill2);
    putFill(ctx, curve.fill3);
    putCstr(ctx, curve.curveText);
}

// Written for every chart, table or not, since writeChartSections calls it without a condition;
// the section is thus a fixed part of the record.
void writeTableLayout(ChartFileContext& ctx, const TableChartLayout& layout) {
    for (double v : layout.values) putF64(ctx, v);
    putLe16(ctx, layout.mode);
    putLe32(ctx, layout.flags);
    for (double v : layout.values2) putF64(ctx, v);
    putLe32(ctx, layout.index1);
    putLe32(ctx, layout.index2);
    putLe16(ctx, layout.word);
    putLe32(ctx, layout.value);
}

void writeDataStore(ChartFileContext& ctx, const ChartDataStore& store, bool textCells) {
    // A negative size is written as 0. The clamped numbers also drive the loops below, so the
    // stored counts match the entries that follow.
    const int32_t rows = store.rows < 0 ? 0 : store.rows;
    const int32_t columns = store.columns < 0 ? 0 : store.columns;
    putLe32(ctx, rows);
    putLe32(ctx, columns);
    // Stands in for each column when the store has no column info: the column count is already in
    // the file, so an entry per column must still follow it.
    const ChartColumnInfo none{};
    for (int32_t c = 0; c < columns; ++c) {
        const ChartColumnInfo& info = store.columnInfo ? store.columnInfo[c] : none;
        putLe32(ctx, info.sourceColumn);
        putLe16(ctx, info.columnKind);
        putLe16(ctx, info.curveGroup);
        putLe16(ctx, info.dataSet);
        putLe16(ctx, info.flags);
        putField(ctx, info.displayFormat, sizeof info.displayFormat);
    }
    const int16_t links = store.links && store.linkCount > 0 ? store.linkCount : 0;
    putLe16(ctx, links);
    for (int16_t i = 0; i < links; ++i) {
        putCstr(ctx, store.links[i].fileName);
        putLe32(ctx, store.links[i].firstLine);
        putLe32(ctx, store.links[i].lastLine);
    }
    // Both loops include their upper limit, because row 0 and column 0 are stored too. A store of
    // 2 rows and 3 columns yields 3 times 4 cells, then 3 row names and 4 column names.
    for (int32_t r = 0; r <= rows; ++r) {
        for (int32_t c = 0; c <= columns; ++c) {
            // If the cell array is absent the full grid is written all the same: null strings for
            // text; for numbers 0.0 in row 0, where the column type codes stand, and the missing
            // value in the rows below.
            if (textCells)
                putCstr(ctx, store.textCells ? store.textCells[r][c] : nullptr);
            else
                putF64(ctx, store.cells ? store.cells[r][c] : (r == 0 ? 0.0 : kMissingValue));
        }
    }
    for (int32_t r = 0; r <= rows; ++r) putCstr(ctx, store.rowNames ? store.rowNames[r] : nullptr);
    for (int32_t c = 0; c <= columns; ++c) putCstr(ctx, store.columnNames ? store.columnNames[c] : nullptr);
}

void writeValueMatrix(ChartFileContext& ctx, const ValueMatrix& matrix) {
    const int32_t rows = matrix.rows < 0 ? 0 : matrix.rows;
    const int32_t columns = matrix.columns < 0 ? 0 : matrix.columns;
    putLe32(ctx, rows);
    putLe32(ctx, columns);
    // An empty matrix ends after its two counts, without cells and without the three titles; a
    // reader must stop at the same point.
    if (rows == 0 || columns == 0) return;
    // Here too index 0 is included in both directions, giving (rows + 1) times (columns + 1)
    // values, which are zeros if the matrix has no cells.
    for (int32_t r = 0; r <= rows; ++r)
        for (int32_t c = 0; c <= columns; ++c) putF64(ctx, matrix.cells ? matrix.cells[r][c] : 0.0);
    putCstr(ctx, matrix.xTitle);
    putCstr(ctx, matrix.yTitle);
    putCstr(ctx, matrix.zTitle);
}

} // namespace

// Writes one axis section and nothing around it: no version word and no font table. The context's
// chart pointer and font table stay zeroed. On 0 the stream may already hold part of the section.
int writeAxisRecord(StreamFile* stream, const ChartAxis* axis) {
    ChartFileContext ctx{};
    ctx.stream = stream;
    ctx.version = kChartRecordVersion;
    ctx.bytesLeft = -1;
    try {
        writeAxisSection(ctx, *axis);
    } catch (const ChartFileError&) {
        return 0;
    }
    return 1;
}

namespace {

// The sections behind the font table, to the end of the extension area.
void writeChartSections(ChartFileContext& ctx, const Chart& chart) {
    writeChartHeader(ctx, chart);
    for (const ChartAxis& axis : chart.axes) writeAxisSection(ctx, axis);
    writeCurveSection(ctx, chart.templateCurve);
    for (const ChartCurve& slot : chart.slots) writeCurveSection(ctx, slot);
    writeTableLayout(ctx, chart.tableLayout);
    // Kind bit 0x200 decides two things that belong together: the cells are written as text, and
    // the value matrix is left out altogether.
    const bool textTable = (chart.kindFlags & 0x200) != 0;
    writeDataStore(ctx, chart.dataStore, textTable);
    if (!textTable) writeValueMatrix(ctx, chart.valueMatrix);
    writeChartExtensions(ctx, chart);
}

} // namespace

// Puts the version word first, then the font table, then the sections. Errors from any depth
// arrive here as ChartFileError and become a 0; what was written up to then stays in the stream.
int writeChart(StreamFile* stream, const Chart* chart) {
    ChartFileContext ctx{};
    // The context holds a pointer to a non-const chart, hence the cast; the sections are handed
    // the chart as a const reference.
    ctx.chart = const_cast<Chart*>(chart);
    ctx.stream = stream;
    ctx.version = kChartRecordVersion;
    ctx.bytesLeft = -1;
    initArray(&ctx.fontTable, sizeof(ChartFontEntry));
    int result = 1;
    try {
        if (!writeBe16(stream, kChartRecordVersion)) throw ChartFileError{kChartWriteFailed};
        // The table has to be complete before it is written, because its count precedes the
        // entries.
        buildFontTable(ctx, *chart);
        writeFontTable(ctx);
        writeChartSections(ctx, *chart);
    } catch (const ChartFileError&) {
        result = 0;
    }
    // Stands behind the catch so that the table is released after a failure as well as after
    // success.
    freeArray(&ctx.fontTable);
    return result;
}

// Writes the same sections as writeChart but neither version word nor font table, so the stream
// does not say which version it holds. The font table in the context stays zeroed, and there is
// nothing to free.
int writeChartContents(StreamFile* stream, const Chart* chart) {
    ChartFileContext ctx{};
    ctx.chart = const_cast<Chart*>(chart);
    ctx.stream = stream;
    ctx.version = kChartRecordVersion;
    ctx.bytesLeft = -1;
    try {
        writeChartSections(ctx, *chart);
    } catch (const ChartFileError&) {
        return 0;
    }
    return 1;
}
