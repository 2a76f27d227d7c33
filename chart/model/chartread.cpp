// Reading chart records of versions 38 to 80: the version word, the font
// table, the body sections; older records go to the legacy reader. Each
// section reader catches the failures of its primitive reads and releases
// the blocks it is responsible for.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "chart/model/chartalert.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartextensions.h"
#include "chart/model/chartfile.h"
#include "chart/model/chartfileio.h"
#include "chart/model/chartstoreio.h"
#include "chart/model/chartupgrade.h"
#include "chart/model/labelformat.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "resources/stringids.h"

namespace {

// Records with a version above this are refused right after the version word, before the font
// table or any section is touched.
constexpr int kNewestVersion = 80;
// Versions 81 to 30000 are refused with a message that names the number; 30001 to 65535 are
// refused without one.
constexpr int kLastAnnouncedVersion = 30000;

void getExtent(ChartFileContext& ctx, ExtentBox& box) {
    box.minX = getLe32(ctx);
    box.minY = getLe32(ctx);
    box.minZ = getLe32(ctx);
    box.maxX = getLe32(ctx);
    box.maxY = getLe32(ctx);
    box.maxZ = getLe32(ctx);
}

// Both blocks and the count go together, because the loops over the places trust placeCount alone.
// Used before new places are read and again when the body read fails.
void freePlaces(Chart& chart) {
    freeMem(chart.placeOffsets);
    freeMem(chart.places);
    chart.placeOffsets = nullptr;
    chart.places = nullptr;
    chart.placeCount = 0;
}

// Stored place pairs (8 bytes) and places (18 bytes) behind the count.
constexpr int64_t kPlaceBytes = 26;

// Reads only the count and makes room; the pairs and places themselves follow later in the header.
// The check counts stored bytes, 8 for a pair and 18 for two doubles and a word, while the blocks
// are sized by the types in memory. A count of 0 leaves both pointers null.
void readPlaceCount(ChartFileContext& ctx, Chart& chart) {
    const int16_t n = getLe16(ctx);
    requireBytes(ctx, n, kPlaceBytes);
    freePlaces(chart);
    if (n == 0) return;
    chart.placeOffsets = static_cast<int32_t(*)[2]>(allocRecordBlock(ctx, n * int64_t{8}));
    chart.places = static_cast<ChartPlace*>(allocRecordBlock(ctx, n * int64_t{sizeof(ChartPlace)}));
    // Set only after both allocations, so a throw from either leaves the count at 0 and no loop
    // reaches a missing block.
    chart.placeCount = n;
}

void readWordList(ChartFileContext& ctx, Chart& chart) {
    const int16_t m = getLe16(ctx);
    requireBytes(ctx, m, 2);
    // The loop below writes through int16_t pointers, so an array set up with another element size
    // is emptied and set up again with 2-byte elements.
    if (chart.wordList.elementSize != sizeof(int16_t)) {
        freeArray(&chart.wordList);
        initArray(&chart.wordList, sizeof(int16_t));
    }
    if (!resizeArray(&chart.wordList, m)) {
        // The flag must be set before the throw: the catch in readChartBody drops the error's
        // code, and readChartRecord tells a memory shortage from a damaged record by this flag
        // alone.
        ctx.outOfMemory = 1;
        throw ChartFileError{kChartNoMemory};
    }
    for (int16_t i = 0; i < m; ++i) *static_cast<int16_t*>(getArrayItem(&chart.wordList, i)) = getLe16(ctx);
}

// The order of the reads is the file format: each value must be consumed even where it is not
// kept, or everything behind it shifts. Fields that a version does not store keep the value the
// chart came with. `old` is filled only for versions below 42 and is used later by convertOldBody.
void readChartHeader(ChartFileContext& ctx, Chart& chart, OldSpanValues& old) {
    const int16_t v = ctx.version;
    getCstr(ctx, &chart.tableName);
    chart.creationOptions = static_cast<uint16_t>(getLe16(ctx));
    chart.headerValue = getLe32(ctx);
    chart.groupSwitches = getLe16(ctx);
    if (v >= 50) {
        chart.originX = getLe32(ctx);
        chart.originY = getLe32(ctx);
    }
    chart.curveCount = getLe32(ctx);
    chart.checkValue = getLe32(ctx);
    if (v >= 58) getZstr(ctx, chart.rolePattern, sizeof chart.rolePattern);
    chart.kindFlags = static_cast<uint32_t>(getLe32(ctx));
    chart.previousKindFlags = static_cast<uint32_t>(getLe32(ctx));
    chart.stateFlags = static_cast<uint32_t>(getLe32(ctx));
    chart.previousStateFlags = static_cast<uint32_t>(getLe32(ctx));
    chart.renderOption = getLe16(ctx);
    chart.renderRatio = getF64(ctx);
    chart.renderOption2 = getLe16(ctx);
    getFill(ctx, chart.plotFill);
    getLine(ctx, chart.plotFrame);
    chart.plotGroup = getLe16(ctx);
    chart.plotGroup2 = getLe16(ctx);
    getFill(ctx, chart.secondFill);
    getLine(ctx, chart.secondFrame);
    chart.secondGroup = getLe16(ctx);
    chart.secondGroup2 = getLe16(ctx);
    getCstr(ctx, &chart.statisticsText);
    chart.kind = getLe16(ctx);
    chart.subtype = getLe16(ctx);
    chart.previousSubtype = getLe16(ctx);
    // The stored order differs from the array order: the third stored double belongs to index 4,
    // the fourth to 2 and the fifth to 3. The two words after them are swapped in the same way.
    for (int i : {0, 1, 4, 2, 3, 5}) chart.surfaceValues[i] = getF64(ctx);
    chart.surfaceWords[1] = getLe16(ctx);
    chart.surfaceWords[0] = getLe16(ctx);
    chart.surfaceValues[6] = getF64(ctx);
    // The count stands well ahead of its data: the fixed places come next, then all offset pairs,
    // and the places only after the value boxes. Both later loops rely on the blocks allocated
    // here.
    readPlaceCount(ctx, chart);
    for (FixedPlace& fixed : chart.fixedPlaces) {
        for (double& value : fixed.values) value = getF64(ctx);
        fixed.flags = getLe16(ctx);
    }
    for (int16_t i = 0; i < chart.placeCount; ++i) {
        chart.placeOffsets[i][0] = getLe32(ctx);
        chart.placeOffsets[i][1] = getLe32(ctx);
    }
    chart.layoutMode = getLe16(ctx);
    chart.previousLayoutMode = getLe16(ctx);
    // Versions 38 to 41 store 36 more bytes here: four doubles and two words. The first word is
    // read only to move past it; the rest goes to convertOldBody.
    if (v < 42) {
        old.oldStart = getF64(ctx);
        getLe16(ctx);
        old.oldStep = getF64(ctx);
        old.oldMarks = getLe16(ctx);
        old.oldFrom = getF64(ctx);
        old.oldTo = getF64(ctx);
    }
    chart.sectorOption = getLe16(ctx);
    chart.sectorOption2 = getLe16(ctx);
    getValueBox(ctx, chart.valueBoxes[0]);
    getValueBox(ctx, chart.valueBoxes[1]);
    for (int16_t i = 0; i < chart.placeCount; ++i) {
        chart.places[i].x = getF64(ctx);
        chart.places[i].y = getF64(ctx);
        chart.places[i].flags = getLe16(ctx);
    }
    getTextStyle(ctx, chart.legendStyle);
    for (ChartTitle& title : chart.titles) {
        getCstr(ctx, &title.text);
        getTextStyle(ctx, title.style);
    }
    ChartView& view = chart.view;
    view.viewFlag = getLe16(ctx);
    for (double& value : view.extents) value = getF64(ctx);
    for (double& value : view.set1) value = getF64(ctx);
    for (double& value : view.set2) value = getF64(ctx);
    for (double& value : view.angles) value = getF64(ctx);
    for (int32_t& margin : chart.margins) margin = getLe32(ctx);
    readWordList(ctx, chart);
    if (v >= 64) getCstr(ctx, &chart.chartName);
    if (v >= 65) {
        getExtent(ctx, chart.outputExtent);
        getExtent(ctx, chart.legendExtent);
        chart.layoutFlags = static_cast<uint32_t>(getLe32(ctx));
        chart.bottomXInUse = getLe32(ctx);
        chart.topXInUse = getLe32(ctx);
        chart.leftYInUse = getLe32(ctx);
        chart.rightYInUse = getLe32(ctx);
        chart.zInUse = getLe32(ctx);
        // This value lies in the middle of the block, so versions 65 and 66 must go straight from
        // zInUse to layoutCurveCount.
        if (v >= 67) chart.z2InUse = getLe32(ctx);
        chart.layoutCurveCount = getLe32(ctx);
    }
    if (v >= 67) {
        chart.legendFlags = getLe32(ctx);
        getLine(ctx, chart.legendFrame);
        getFill(ctx, chart.legendFill);
        chart.legendOption = getLe16(ctx);
    }
}

// Records before 73 store 21 words, later ones all 38. For the older ones entries 21 to 37 are
// left as they were.
void readTokens(ChartFileContext& ctx, uint16_t (&tokens)[38]) {
    const int stored = ctx.version < 73 ? 21 : 38;
    for (int i = 0; i < stored; ++i) tokens[i] = static_cast<uint16_t>(getLe16(ctx));
}

// Reads one axis in file order, which is not the order of the fields: majorStep, for example, lies
// between values[4] and values[5]. The version tests either skip what a record lacks or fill it
// from older values.
void readAxisSection(ChartFileContext& ctx, ChartAxis& axis) {
    const int16_t v = ctx.version;
    for (double* value : {&axis.originX, &axis.originY, &axis.offset, &axis.length, &axis.minimum, &axis.maximum})
        *value = getF64(ctx);
    for (int i = 0; i < 5; ++i) axis.values[i] = getF64(ctx);
    axis.majorStep = getF64(ctx);
    axis.values[5] = getF64(ctx);
    axis.placement = getLe16(ctx);
    axis.minorStep = getLe16(ctx);
    getLine(ctx, axis.axisLine);
    getLine(ctx, axis.tickLine);
    axis.tickLength = getLe32(ctx);
    getLine(ctx, axis.minorTickLine);
    axis.minorTickLength = getLe32(ctx);
    getTickSet(ctx, axis.tickSets[0]);
    getTickSet(ctx, axis.tickSets[1]);
    axis.labelDivisor = getF64(ctx);
    axis.offsets[0][0] = getLe32(ctx);
    axis.offsets[0][1] = getLe32(ctx);
    axis.offsetValue = getLe32(ctx);
    // Pair 0 was read above, with offsetValue between it and pair 1, so the loop starts at 1.
    // Before version 52 only pairs 0 to 2 are stored; pairs 3 to 7 then take a copy of pair 1, and
    // pairs 8 and 9 a copy of pair 0.
    const int storedPairs = v >= 52 ? 10 : 3;
    for (int i = 1; i < storedPairs; ++i) {
        axis.offsets[i][0] = getLe32(ctx);
        axis.offsets[i][1] = getLe32(ctx);
    }
    if (v < 52) {
        for (int i = 3; i <= 7; ++i) std::memcpy(axis.offsets[i], axis.offsets[1], sizeof axis.offsets[i]);
        for (int i = 8; i <= 9; ++i) std::memcpy(axis.offsets[i], axis.offsets[0], sizeof axis.offsets[i]);
    }
    axis.tickSize = getLe32(ctx);
    getLabelFormat(ctx, axis.labels);
    axis.labelDistance = getLe32(ctx);
    axis.labelOption = getLe16(ctx);
    getLabelFormat(ctx, axis.labels2);
    axis.labelDistance2 = getLe32(ctx);
    axis.labelOption2 = getLe16(ctx);
    getCstr(ctx, &axis.titleText);
    getTextStyle(ctx, axis.titleStyle);
    // In records before 48 bit 0x40 of the title's flags is dropped, whatever the file holds.
    if (v < 48) axis.titleStyle.flags = static_cast<int16_t>(axis.titleStyle.flags & ~0x40);
    axis.titleOption = getLe16(ctx);
    getRaw(ctx, axis.unitText, 6);
    axis.scaleTransform = getLe16(ctx);
    for (AxisMark& mark : axis.marks) getMark(ctx, mark);
    axis.renderOption = getLe16(ctx);
    axis.renderOption2 = getLe16(ctx);
    axis.valueMode = getLe16(ctx);
    axis.dateFlags = getLe16(ctx);
    readTokens(ctx, axis.labelTokens);
    readTokens(ctx, axis.dateTokens);
    getCstrLenient(ctx, &axis.tickListText);
    axis.chainPrevious = getLe16(ctx);
    axis.chainNext = getLe16(ctx);
    // The same place holds an 8-byte double from version 65 on and a 4-byte value before. The old
    // value is read and dropped, and chainGap stays as it was.
    if (v >= 65)
        axis.chainGap = getF64(ctx);
    else
        getLe32(ctx);
    axis.flags = static_cast<uint32_t>(getLe32(ctx));
    if (v >= 65) {
        axis.chainOffset = getF64(ctx);
        axis.flags2 = static_cast<uint32_t>(getLe32(ctx));
    }
    if (v >= 67) {
        getLine(ctx, axis.backgroundFrame);
        getFill(ctx, axis.backgroundFill);
        getCstrLenient(ctx, &axis.backgroundText);
    }
    if (v >= 68) axis.extraValue = getLe32(ctx);
    // Older records store no half length, so it follows from the tick length read above: 200 gives
    // 100.
    if (v >= 69)
        axis.halfTickLength = getLe32(ctx);
    else
        axis.halfTickLength = axis.tickLength / 2;
    if (v >= 70) getCstrLenient(ctx, &axis.extraText);
}

// Reads one curve, used for the template curve and for each slot alike. The filter and the fit are
// optional blocks: an existing block is reused, a needed one is allocated, and one the record does
// not have is freed.
void readCurveSection(ChartFileContext& ctx, ChartCurve& curve) {
    const int16_t v = ctx.version;
    // Only versions from 54 on store a data set; the curves of older records get 0.
    curve.dataSet = 0;
    if (v >= 44) {
        curve.yAxis = getLe16(ctx);
        curve.xAxis = getLe16(ctx);
        curve.zAxis = getLe16(ctx);
    }
    if (v >= 45) {
        for (int32_t* column :
             {&curve.xColumn, &curve.yColumn, &curve.zColumn, &curve.devColumn, &curve.devMinusColumn})
            *column = getLe32(ctx);
        if (v >= 46) curve.devXColumn = getLe32(ctx);
        if (v >= 54) curve.dataSet = getLe16(ctx);
        curve.workValue = getLe32(ctx);
    }
    for (int16_t& word : curve.shapeWords) word = getLe16(ctx);
    curve.options = static_cast<uint32_t>(getLe32(ctx));
    curve.options2 = static_cast<uint32_t>(getLe32(ctx));
    if (v >= 56) {
        curve.options3 = static_cast<uint32_t>(getLe32(ctx));
        curve.options4 = static_cast<uint32_t>(getLe32(ctx));
    }
    // Bit 0x2 is cleared in both words. rememberComputation copies options to options2 as the
    // state last computed, so clearing it in one only could make the two differ through the
    // conversion alone.
    if (v < 57) {
        curve.options &= ~0x2u;
        curve.options2 &= ~0x2u;
    }
    curve.options5 = static_cast<uint32_t>(getLe32(ctx));
    curve.filterFlags = static_cast<uint32_t>(getLe32(ctx));
    // Version 38 stores just curveValue here; from 39 on an optional filter and two words come
    // before it.
    if (v == 38) {
        curve.curveValue = getLe32(ctx);
    } else {
        if (v >= 56) curve.options6 = static_cast<uint32_t>(getLe32(ctx));
        // A filter is stored only if one of the low four flag bits is set; reading one without
        // them would consume the curve's next values.
        if (curve.filterFlags & 0xF) {
            if (!curve.filter) curve.filter = static_cast<CurveFilter*>(allocRecordBlock(ctx, sizeof(CurveFilter)));
            getFilter(ctx, *curve.filter);
        }
        curve.curveWord1 = getLe16(ctx);
        curve.curveWord2 = getLe16(ctx);
        curve.curveValue = getLe32(ctx);
    }
    // Drops a filter left from the chart's earlier content. Version 38 needs its own test, since
    // its flags may have these bits set although no filter was stored.
    if (!(curve.filterFlags & 0xF) || v == 38) {
        freeMem(curve.filter);
        curve.filter = nullptr;
    }
    curve.curveMode = getLe16(ctx);
    curve.hasFit = getLe16(ctx);
    getLabelFormat(ctx, curve.valueLabels);
    // Version 56 alone has four extra bytes here.
    if (v == 56) getLe32(ctx);
    curve.labelValue = getLe32(ctx);
    for (double& value : curve.shapeValues) value = getF64(ctx);
    curve.sectionShape = getLe16(ctx);
    curve.cornerCount = getLe16(ctx);
    curve.inset = getF64(ctx);
    curve.depthOffset = getF64(ctx);
    curve.defaultFeatures = static_cast<uint32_t>(getLe32(ctx));
    curve.allowedFeatures = static_cast<uint32_t>(getLe32(ctx));
    curve.labelAngle = getLe16(ctx);
    curve.labelSkip = getLe16(ctx);
    curve.labelCountdown = getLe16(ctx);
    curve.labelOffset = getLe32(ctx);
    // Records before 54 hold another text here. It must be read to reach the legend text, and is
    // then freed at once.
    if (v < 54) {
        char* dropped = nullptr;
        getCstr(ctx, &dropped);
        freeMem(dropped);
    }
    getCstr(ctx, &curve.legendText);
    getZstr(ctx, curve.sourceName, sizeof curve.sourceName);
    // The hasFit word was read much earlier, before the value labels; it alone tells whether a fit
    // is stored at this point.
    if (curve.hasFit) {
        if (!curve.fit) curve.fit = static_cast<CurveFit*>(allocRecordBlock(ctx, sizeof(CurveFit)));
        getFit(ctx, *curve.fit);
    } else {
        freeMem(curve.fit);
        curve.fit = nullptr;
    }
    curve.styleValue = getLe32(ctx);
    curve.styleWord = getLe16(ctx);
    getFill(ctx, curve.fill1);
    for (LineStyleEntry* line : {&curve.line1, &curve.line2, &curve.line3, &curve.line4}) getLine(ctx, *line);
    getFill(ctx, curve.fill2);
    getFill(ctx, curve.fill3);
    getCstr(ctx, &curve.curveText);
    // Records before 76 knew one feature switch for what later became three.
    if (v < 76 && (curve.options & 0x8)) curve.allowedFeatures |= 0xE00000;
}

void readTableLayout(ChartFileContext& ctx, TableChartLayout& layout) {
    const int16_t v = ctx.version;
    for (double& value : layout.values) value = getF64(ctx);
    // Two words that only versions before 43 store; they are skipped.
    if (v < 43) {
        getLe16(ctx);
        getLe16(ctx);
    }
    layout.mode = getLe16(ctx);
    // Before 43 the flags were four separate words, each nonzero one setting bit 0 to 3 on top of
    // the fixed 0x30. The words 1, 0, 1, 0 give 0x30 + 0x1 + 0x4 = 0x35. A fifth word is skipped.
    if (v < 43) {
        int32_t flags = 0x30;
        for (int i = 0; i < 4; ++i)
            if (getLe16(ctx)) flags |= 1 << i;
        getLe16(ctx);
        layout.flags = flags;
    } else if (v < 78) {
        // Versions 43 to 77 store 16 bits. The cast keeps a set top bit from being extended:
        // 0x8000 becomes 32768 rather than a negative number with all upper bits set.
        layout.flags = static_cast<uint16_t>(getLe16(ctx));
    } else {
        layout.flags = getLe32(ctx);
    }
    if (v >= 76) {
        layout.values2[0] = getF64(ctx);
        layout.values2[1] = getF64(ctx);
    }
    if (v >= 77) layout.values2[2] = getF64(ctx);
    if (v >= 78) {
        layout.values2[3] = getF64(ctx);
        layout.index1 = getLe32(ctx);
        layout.index2 = getLe32(ctx);
        layout.word = getLe16(ctx);
        layout.value = getLe32(ctx);
    }
}

void releaseFormatTexts(NumberLabelFormat& format) { freeTextStyle(&format); }

void releaseCurveBlocks(ChartCurve& curve) {
    freeMem(curve.legendText);
    curve.legendText = nullptr;
    freeMem(curve.fit);
    curve.fit = nullptr;
    // Cleared along with the block, so that the flag does not announce a fit that is gone.
    curve.hasFit = 0;
    releaseFormatTexts(curve.valueLabels);
}

// What a failed body read takes back: the blocks the body reader fills.
void releaseBodyBlocks(Chart& chart) {
    freePlaces(chart);
    for (ChartTitle& title : chart.titles) {
        // Each pointer is set to null after its block is freed, here and below, because the chart
        // itself outlives the failed read and its owner may release it later.
        freeMem(title.text);
        title.text = nullptr;
    }
    freeMem(chart.statisticsText);
    chart.statisticsText = nullptr;
    for (ChartAxis& axis : chart.axes) {
        releaseFormatTexts(axis.labels);
        releaseFormatTexts(axis.labels2);
        freeMem(axis.titleText);
        axis.titleText = nullptr;
        freeMem(axis.tickListText);
        axis.tickListText = nullptr;
    }
    for (ChartCurve& slot : chart.slots) releaseCurveBlocks(slot);
    releaseCurveBlocks(chart.templateCurve);
}

int readChartBody(ChartFileContext& ctx, Chart& chart) {
    try {
        OldSpanValues old{};
        readChartHeader(ctx, chart, old);
        for (ChartAxis& axis : chart.axes) readAxisSection(ctx, axis);
        readCurveSection(ctx, chart.templateCurve);
        for (ChartCurve& slot : chart.slots) readCurveSection(ctx, slot);
        // Runs once the header, axes and curves are complete, with the old header values at hand.
        // A failure counts as a memory shortage.
        if (!convertOldBody(&chart, ctx.version, old)) {
            ctx.outOfMemory = 1;
            throw ChartFileError{kChartNoMemory};
        }
        readTableLayout(ctx, chart.tableLayout);
        return 1;
    } catch (const ChartFileError&) {
        releaseBodyBlocks(chart);
        return 0;
    }
}

// Fills ctx.fontTable, and must run before the sections because the table precedes them in the
// stream. On failure the entries already added stay in the table; readChartRecord frees it in
// every case.
int readFontTable(ChartFileContext& ctx) {
    int16_t count = 0;
    // A negative bytesLeft means that the size is unknown, so the test and the subtraction are
    // both skipped then. readBe16 works on the stream directly, which is why the two bytes are
    // taken off by hand.
    if (ctx.bytesLeft >= 0 && ctx.bytesLeft < 2) return 0;
    if (!readBe16(ctx.stream, &count)) return 0;
    if (ctx.bytesLeft >= 0) ctx.bytesLeft -= 2;
    try {
        // One byte is the least an entry can take, so this is only a lower bound on what the count
        // needs.
        requireBytes(ctx, count, 1);
        for (int16_t i = 0; i < count; ++i) {
            ChartFontEntry entry{};
            // Stays -1 for records before 75, which store no code page.
            entry.codePage = -1;
            getZstr(ctx, entry.faceName, sizeof entry.faceName);
            if (ctx.version >= 75) entry.codePage = getLe16(ctx);
            if (!appendArrayItem(&ctx.fontTable, &entry)) {
                ctx.outOfMemory = 1;
                return 0;
            }
        }
    } catch (const ChartFileError&) {
        return 0;
    }
    return 1;
}

// Bytes from the position to the end of the stream, or -1 when it cannot tell.
int64_t measureRest(StreamFile* stream) {
    const int32_t here = tellStream(stream);
    // Goes to the end to learn its position, then back to where the stream stood, so that reading
    // can continue from there. A failed step gives -1, which turns the byte accounting off.
    if (here < 0 || !seekStream(stream, 2, 0)) return -1;
    const int32_t end = tellStream(stream);
    if (!seekStream(stream, 0, here) || end < here) return -1;
    return static_cast<int64_t>(end) - here;
}

// Chooses the road by version: from 20 on a font table comes first, and records below
// kChartBodyVersion then go entirely to the legacy reader, whose result is passed on. Newer ones
// read body, data store, value matrix and extensions in that order.
int readRecord(ChartFileContext& ctx, Chart& chart) {
    if (ctx.version >= 20 && !readFontTable(ctx)) return 0;
    if (ctx.version < kChartBodyVersion) return readChartData(&chart, ctx.version, ctx.stream, &ctx.fontTable);
    if (!readChartBody(ctx, chart)) return 0;
    // Known only after the body, since kindFlags is part of the header. With this bit set no value
    // matrix is read.
    const bool textTable = (chart.kindFlags & 0x200) != 0;
    if (!readDataStore(ctx, chart.dataStore, textTable)) return 0;
    if (!textTable && !readValueMatrix(ctx, chart.valueMatrix)) return 0;
    // No result is checked here: once the parts before it are read, the record counts as read.
    readChartExtensions(ctx, chart);
    return 1;
}

} // namespace

// Turns the -1 of a damaged record into a message and 0. A 0 from readChartRecord passes through
// unchanged, so a version or memory problem is not reported a second time.
int readChart(Chart* chart, StreamFile* stream) {
    const int read = readChartRecord(chart, stream);
    if (read >= 0) return read;
    showMessage(ids::graph::fileDamaged, 1, "Error reading graphics file");
    return 0;
}

// Returns 1 for a chart that was read, 0 for one refused for its version or for lack of memory,
// and -1 for a record that could not be read, which is left to the caller to report. The font
// table lives only for this call and is freed on each way out.
int readChartRecord(Chart* chart, StreamFile* stream) {
    ChartFileContext ctx{};
    ctx.chart = chart;
    ctx.stream = stream;
    // Measured before the version word is read, so its two bytes come off below: a rest of 100
    // becomes 98, and 96 after the font count.
    ctx.bytesLeft = measureRest(stream);
    initArray(&ctx.fontTable, sizeof(ChartFontEntry));

    int16_t word = 0;
    if (!readBe16(stream, &word)) {
        freeArray(&ctx.fontTable);
        return -1;
    }
    if (ctx.bytesLeft >= 0) ctx.bytesLeft -= 2;
    // Taken as unsigned: the word 0xFFFF is 65535 and is refused as too new, where a signed -1
    // would pass the test and reach the legacy reader.
    const int version = static_cast<uint16_t>(word);
    chart->version = word;
    if (version > kNewestVersion) {
        freeArray(&ctx.fontTable);
        if (version <= kLastAnnouncedVersion) showMessage(ids::analysis::chartVersionTooNew, 1, version);
        return 0;
    }
    ctx.version = static_cast<int16_t>(version);

    int ok = readRecord(ctx, *chart);
    freeArray(&ctx.fontTable);
    // Runs only on a completely read record, after the font table is gone. Its failure is treated
    // as a memory shortage, so the user gets the memory alert and not the message about a damaged
    // file.
    if (ok && !fixChartRecord(chart, ctx.version)) {
        ctx.outOfMemory = 1;
        ok = 0;
    }
    if (ok) return 1;
    // Without the memory flag the failure lies in the data, and the caller decides how to report
    // it.
    if (!ctx.outOfMemory) return -1;
    alertChartOutOfMemory();
    return 0;
}
