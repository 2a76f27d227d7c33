/*
 * Builds the legend entry of a curve slot: a default text if the curve has none, then samples of
 * its line, bar, circle, error bars and marker with the text beside them, as primitives in a list
 * of their own. emitLegendEntry leads: it measures the text, swaps chart->primitives for the
 * entry's list, lets the emitters fill it, moves the result to the origin and swaps the chart's
 * list back. The steps share an EntryPass and, for the samples, a SampleFrame. Entries live in the
 * work record, so a computation must be running. The emit state is saved first and restored on
 * success and failure.
 */
#include "chart/layout/legendentry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chart/layout/chartextents.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/markupbuild.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartpartids.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace ls = legendsample;

namespace {

// Also set when a text could not be measured, so here it stands for any failed entry.
constexpr uint32_t kOutOfMemory = chartstate::error;
constexpr int16_t kLegendGroup = 22000;
constexpr char kBlankText[] = "   ";

uint32_t legendWord(const Chart* chart) { return static_cast<uint32_t>(chart->valueBoxes[0].value1); }

bool legendSwitchedOff(const Chart* chart) { return (legendWord(chart) & legendflag::off) != 0; }

// The emit state an entry saves and restores.
struct SavedEmitState {
    uint16_t drawFlags;
    int16_t level;
    const void* attributes;
    const void* attributeData;
};

// The two attribute members are kept as pointers, not copied, so what they point to has to outlive
// the entry's drawing.
SavedEmitState saveEmitState(const Chart* chart) {
    return {chart->drawFlags, chart->level, chart->currentAttributes, chart->currentAttributeData};
}

void restoreEmitState(Chart* chart, const SavedEmitState& s) {
    chart->drawFlags = s.drawFlags;
    chart->level = s.level;
    chart->currentAttributes = s.attributes;
    chart->currentAttributeData = s.attributeData;
}

// 1 when text on the colour must be light (white): a dark colour.
bool needsLightText(const ColourRecord& c) {
    // Black scales the three colours down before the weighted brightness is compared with 128000.
    // Pure red gives 255 * 299 = 76245, so white letters; yellow gives 225930, so black ones;
    // yellow with black 128 keeps 127 of 255 and gives 112522, white again.
    const int32_t keep = 255 - std::clamp<int32_t>(c.black, 0, 255);
    const int32_t r = c.red * keep / 255, g = c.green * keep / 255, b = c.blue * keep / 255;
    return r * 299 + g * 587 + b * 114 < 128000;
}

bool lineVisible(const LineStyleEntry& line) { return (line.packed & 0x1800) != 0; }

bool isEmpty(const char* text) { return !text || !*text; }

// Joins second behind *text in the legend style; *text is replaced.
bool joinBehind(Chart* chart, char** text, const char* second) {
    // The joined text is made before the old one is freed: on failure *text is unchanged and still
    // the caller's to free.
    char* joined = nullptr;
    if (!joinMarkupTexts(&joined, *text, second, chart->legendStyle)) return false;
    freeMem(*text);
    *text = joined;
    return true;
}

// The samples of one entry, in drawing units.
struct SampleFrame {
    Chart* chart;
    ChartCurve* curve;
    int32_t curveNo;
    uint32_t flags;
    // The middle of the sample column, which reaches from 0 to 2 * x0.
    int32_t x0;
    // The height at which lines, circles and markers are centred. emitEnlargedMarker may raise it,
    // and samples emitted later follow.
    int32_t ymid;
    // The height of a bar, the diameter of a circle and the upper limit of a marker's size.
    int32_t band;
    bool enlarged;
};

// The index (in group 1) of the entry of a curve slot: the curve's own id;
// slot 0, which has none, takes the lowest class's (chartpartids.h).
int16_t entryIndex(int32_t curveNo) {
    // Curve 1 gets 22 and curve 32 gets 53. The 10000 taken off for slot 0 is the share of group 1
    // in a full id, which emitEntrySamples adds again when it names a parent.
    return static_cast<int16_t>(curveNo == 0 ? partid::lowestClassEntry - 10000 : curveNo + 21);
}
// The 1000 keeps error samples apart from the entries: curve 1 has entry 22 and error sample 1022.
int16_t errorSampleIndex(int32_t curveNo) { return static_cast<int16_t>(entryIndex(curveNo) + 1000); }

void setCurveId(SampleFrame& f) { setElementId(f.chart, entryIndex(f.curveNo), 1); }
void setErrorId(SampleFrame& f) { setElementId(f.chart, errorSampleIndex(f.curveNo), 1); }

void emitEnlargedMarker(SampleFrame& f, int32_t size) {
    Chart* chart = f.chart;
    setAttributes(chart, &f.curve->line1, &f.curve->fill1);
    setMarkerSymbol(chart, f.curve->styleWord);
    if (!(f.flags & ls::bar)) size = std::min(f.curve->styleValue, size);
    f.ymid = std::max(f.ymid, size / 2);
    emitOutlinedMarker(chart, f.x0, f.ymid, 0, size);
}

void emitPlainMarker(SampleFrame& f, int32_t size) {
    Chart* chart = f.chart;
    setAttributes(chart, &f.curve->line1, &f.curve->fill1);
    // On such a chart a curve with a Z column shows its marker in one fixed grey instead of the
    // curve's own colour. The same condition is tested again below, so both tests must be changed
    // together.
    if ((chart->kindFlags >> 16 & 0x02) && f.curve->zColumn != 0) {
        setOverrideColour(chart, ColourRecord{120, 120, 120, 135});
        setDrawFlags(chart, drawflag::overrideColour);
    }
    setMarkerSymbol(chart, f.curve->styleWord);
    emitMarker(chart, f.x0, f.ymid, 0, std::min(f.curve->styleValue, size));
    // Ends the override, so that what the entry emits next does not turn grey as well.
    if ((chart->kindFlags >> 16 & 0x02) && f.curve->zColumn != 0) {
        setDrawFlags(chart, drawflag::clearOverride);
        setAttributes(chart, &f.curve->line1, &f.curve->fill1);
    }
}

void emitBarSample(SampleFrame& f, int32_t y, int32_t height) {
    Chart* chart = f.chart;
    setPrimitiveLevel(chart, 255);
    setAttributes(chart, &f.curve->line2, &f.curve->fill2);
    setDrawFlags(chart, (f.curve->options5 & 0x200000) ? drawflag::outline : drawflag::clearOutline);
    int32_t w = 2 * f.x0;
    int32_t left = 0;
    // Charts below version 22 get a square centred in the column instead of a bar across all of
    // it. With x0 = 1000 and height 900 it reaches from 550 to 1450, where a newer chart's bar
    // reaches from 0 to 2000.
    if (chart->version < 22) {
        left = w / 2 - height / 2;
        w = height;
    }
    // The corners run counter-clockwise from the lower right one.
    const int32_t corners[12] = {left + w, y, 0, left + w, y + height, 0, left, y + height, 0, left, y, 0};
    emitQuad(chart, corners);
}

void emitCircleSample(SampleFrame& f, bool filled) {
    Chart* chart = f.chart;
    if (filled) {
        setDrawFlags(chart, drawflag::filled);
        setDrawFlags(chart, (f.curve->options5 & 0x200000) ? drawflag::outline : drawflag::clearOutline);
    } else {
        // Without a filling the outline is all there is to see, so it is drawn whatever the
        // curve's outline option says.
        setDrawFlags(chart, drawflag::clearFilled | drawflag::outline);
    }
    setAttributes(chart, &f.curve->line2, &f.curve->fill2);
    setPrimitiveLevel(chart, 255);
    emitCircleArc(chart, f.x0, f.ymid, 0, f.band / 2, 0, 3600);
}

// The sign of stem chooses up or down. The cap is a fifth of capOf but at least 2000 wide: capOf
// 5000 would give 1000 and is raised to 2000, so the cap reaches 1000 to either side of x0.
void emitVerticalErrorSample(Chart* chart, int32_t x0, int32_t y, int32_t stem, int32_t capOf) {
    const int32_t cap = std::max(std::abs(capOf / 5), 2000);
    emitLine(chart, x0, y, 0, x0, y + stem, 0);
    emitLine(chart, x0 - cap / 2, y + stem, 0, x0 + cap / 2, y + stem, 0);
}

// The vertical sample with x and y exchanged: a negative stem points left and the cap stands
// upright.
void emitHorizontalErrorSample(Chart* chart, int32_t x0, int32_t y, int32_t stem, int32_t capOf) {
    const int32_t cap = std::max(std::abs(capOf / 5), 2000);
    emitLine(chart, x0, y, 0, x0 + stem, y, 0);
    emitLine(chart, x0 + stem, y - cap / 2, 0, x0 + stem, y + cap / 2, 0);
}

bool wantsLineSample(const Chart* chart, const ChartCurve* curve) {
    // Any bit of the first group is enough; 0x200000 counts only while 0x200 is clear. Failing
    // both, the chart's kind can still ask for a line for all its curves.
    const uint32_t o = curve->options;
    if (o & (0x100000 | 0x84030000 | 0x40000 | 0x80000)) return true;
    if ((o & 0x200000) && !(o & 0x200)) return true;
    return (chart->kindFlags >> 8 & 0x60) != 0;
}

// Releases a failed entry's list and gives the chart its own list back.
int16_t failEntry(Chart* chart, RecordList* entryList, RecordList* own, const SavedEmitState& saved) {
    // entryList is null when the failure came before the entry had a list; own is then the list
    // the chart already holds. The entry itself needs no reset, because closeEntryBox stores the
    // list only once everything has succeeded, so a later call can try again.
    if (entryList) freeRecordList(entryList);
    chart->primitives = own;
    restoreEmitState(chart, saved);
    chart->stateFlags |= kOutOfMemory;
    return 0;
}

} // namespace

LegendEntry* getLegendEntry(const Chart* chart, int32_t slot) {
    ChartLayoutWork* work = getLayoutWork(chart);
    if (!work || slot < 0 || slot >= kLegendEntryCount) return nullptr;
    return &work->legendEntries[slot];
}

void freeLegendEntries(Chart* chart) {
    ChartLayoutWork* work = getLayoutWork(chart);
    if (!work) return;
    for (LegendEntry& entry : work->legendEntries) {
        // Slots without an entry pass null here. Clearing the entry afterwards keeps a second call
        // from freeing the list twice and lets emitLegendEntry build the slot anew.
        freeRecordList(entry.primitives);
        entry = LegendEntry{};
    }
}

int16_t getDataSourcePrefix(Chart* chart, char** out, const ChartCurve* curve) {
    *out = nullptr;
    const ChartDataStore& store = chart->dataStore;
    const char* path = nullptr;
    if (store.links && curve->dataSet >= 0 && curve->dataSet < store.linkCount)
        path = store.links[curve->dataSet].fileName;
    // Also guards the comparisons below, which need a path that is not null.
    bool none = store.linkCount <= 1 || isEmpty(path);
    if (!none) {
        const char* a = findResString(ids::graph::placeholderNameA);
        const char* b = findResString(ids::graph::placeholderNameB);
        none = (a && std::strcmp(path, a) == 0) || (b && std::strcmp(path, b) == 0);
    }
    // yColumn is 1-based, hence the - 1. This test can only drop a prefix that the tests above
    // allowed, not bring one back.
    if (!none && store.columnInfo && curve->yColumn >= 1 && curve->yColumn <= store.columns)
        none = (store.columnInfo[curve->yColumn - 1].flags & 0x02) != 0;
    std::string name;
    if (!none) {
        // Takes the file name without folder and last extension: "data/run.1.txt" becomes "run.1",
        // and the prefix "run.1//". A name such as ".txt" becomes empty and gives no prefix.
        const char* slash = std::strrchr(path, '/');
        name = slash ? slash + 1 : path;
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
    }
    // No prefix still yields a heap text, so callers can test, join and free *out without a
    // special case; null is left to mean failure.
    if (name.empty()) {
        *out = static_cast<char*>(allocMem(1));
        return *out ? 1 : 0;
    }
    name += "//";
    return makeStyledText(out, name.c_str(), chart->legendStyle.charStyle) ? 1 : 0;
}

int16_t buildCurveLegendText(Chart* chart, int16_t useColumnNames, int32_t curveNo, int32_t nameIndex, int32_t rowIndex,
                             const char* text) {
    if (curveNo > 32 || curveNo < 0) return 1;
    ChartCurve& curve = chart->slots[curveNo];
    const ChartDataStore& store = chart->dataStore;
    const char* name = "";
    if (nameIndex >= 0) {
        char** names = useColumnNames ? store.columnNames : store.rowNames;
        const int32_t limit = useColumnNames ? store.columns : store.rows;
        // The name arrays are indexed by the number itself, up to and including the count, unlike
        // columnInfo, which is indexed from 0.
        if (names && nameIndex <= limit && names[nameIndex]) name = names[nameIndex];
    }
    // With no name asked for, the extra text takes the name's place. It is then set to null so
    // that it is not joined a second time below.
    if (nameIndex < 0 && rowIndex < 0) {
        if (isEmpty(text)) return 1;
        name = text;
        text = nullptr;
    }
    // A text that is already there, such as one given by the user, is kept.
    if (curve.legendText) return 1;

    char* result = nullptr;
    // Frees both texts, whichever of them exists at that moment. This works because result is set
    // to null as soon as the curve owns the text; otherwise the same block would be freed twice.
    const auto fail = [&]() -> int16_t {
        freeMem(result);
        freeMem(curve.legendText);
        curve.legendText = nullptr;
        chart->stateFlags |= kOutOfMemory;
        return 0;
    };
    if (!getDataSourcePrefix(chart, &result, &curve)) return fail();
    if (*name && !joinBehind(chart, &result, name)) return fail();
    // Neither prefix nor name: a few blanks keep the text from being empty.
    if (!*result && !setString(&result, kBlankText)) return fail();
    if (!isEmpty(text)) {
        char* styled = nullptr;
        if (!makeStyledText(&styled, text, chart->legendStyle.charStyle)) return fail();
        const bool joined = joinBehind(chart, &result, styled);
        freeMem(styled);
        if (!joined) return fail();
    }
    curve.legendText = result;
    result = nullptr;
    // The row name is added for column names only, giving prefix, column name, extra text, " - "
    // and row name in this order. From here on the curve's own text is extended, no longer result.
    if (useColumnNames && rowIndex >= 0 && *curve.legendText && store.rowNames && rowIndex <= store.rows &&
        !isEmpty(store.rowNames[rowIndex])) {
        char* dash = nullptr;
        if (!makeStyledText(&dash, " - ", chart->legendStyle.charStyle)) return fail();
        const bool joined = joinBehind(chart, &curve.legendText, dash);
        freeMem(dash);
        if (!joined) return fail();
        // The row name is appended byte for byte, not joined in the legend style as the other
        // parts are.
        const size_t n = std::strlen(curve.legendText), m = std::strlen(store.rowNames[rowIndex]);
        auto* longer = static_cast<char*>(allocMem(static_cast<int32_t>(n + m + 1)));
        if (!longer) return fail();
        std::memcpy(longer, curve.legendText, n);
        std::memcpy(longer + n, store.rowNames[rowIndex], m);
        freeMem(curve.legendText);
        curve.legendText = longer;
    }
    return 1;
}

bool isColumnLegendText(Chart* chart, int32_t curveNo) {
    if (curveNo < 0 || curveNo > 32) return false;
    ChartCurve& curve = chart->slots[curveNo];
    if (!curve.legendText || curve.yColumn < 1) return false;
    // The text is set aside because buildCurveLegendText returns at once for a curve that has one.
    // The default is built in its place, compared byte for byte and freed, and the old pointer put
    // back, so callers holding that pointer are not disturbed.
    char* kept = curve.legendText;
    const uint32_t state = chart->stateFlags;
    curve.legendText = nullptr;
    const bool same = buildCurveLegendText(chart, 1, curveNo, curve.yColumn, -1, nullptr) && curve.legendText &&
                      std::strcmp(curve.legendText, kept) == 0;
    freeMem(curve.legendText);
    curve.legendText = kept;
    chart->stateFlags = state; // memory lacking here only keeps the text
    return same;
}

namespace {

// The curve's legend text when it has none: the data source prefix and the
// extra text, or a blank; false when memory ran out.
bool buildEntryText(Chart* chart, ChartCurve& curve, const char* extraText) {
    // Unlike buildCurveLegendText this uses no column or row name, and the extra text is joined as
    // it is, without being styled first.
    char* text = nullptr;
    if (!getDataSourcePrefix(chart, &text, &curve)) {
        chart->stateFlags |= kOutOfMemory;
        return false;
    }
    bool ok = true;
    if (!isEmpty(extraText))
        ok = joinBehind(chart, &text, extraText);
    else if (!*text)
        ok = setString(&text, kBlankText) != 0;
    if (!ok) {
        freeMem(text);
        chart->stateFlags |= kOutOfMemory;
        return false;
    }
    curve.legendText = text;
    return true;
}

// What the steps of emitLegendEntry share: the curve and its entry, the
// emit state given back at the end, the measures of the text and the list
// the entry is drawn into.
struct EntryPass {
    Chart* chart;
    ChartCurve& curve;
    int32_t curveNo;
    uint32_t flags;
    LegendEntry* entry;
    // Refers to a local of emitLegendEntry, so a pass must not outlive that call.
    const SavedEmitState& saved;
    const ChartTextStyle& style;
    int32_t h = 0;          // the height of a line of the legend's text
    int32_t wT = 0, hT = 0; // the entry's text
    int32_t padX = 0, padY = 0;
    int32_t hE = 0;             // the height of the entry
    RecordList* own = nullptr;  // the chart's list
    RecordList* list = nullptr; // the entry's
    // Bars fill the whole height of the entry and closeEntryBox adds no vertical padding, so that
    // the bars of stacked entries can touch.
    bool compact = false;
    bool textsOnly = false;
    int32_t right = 0; // where the text begins
};

// The height of a line of text and the extent of the entry's text; false
// when the text could not be measured (a text built for the entry is let
// go).
bool measureEntryText(EntryPass& p, bool builtHere) {
    Chart* chart = p.chart;
    ChartCurve& curve = p.curve;
    const ChartTextStyle& style = p.style;
    int32_t unusedWidth = 0;
    // "Ag" has both a tall letter and one with a descender, so h is a full line whatever the
    // entry's text is. The samples are scaled by h, which makes them equally large in all entries
    // of the legend.
    if (!measureTextExtent(chart, "Ag", &style, &unusedWidth, &p.h, 1) ||
        !measureTextExtent(chart, curve.legendText, &style, &p.wT, &p.hT, 1)) {
        // Without this the curve would keep a default text from a failed call, and a later call
        // with another extra text would not replace it.
        if (builtHere) {
            freeMem(curve.legendText);
            curve.legendText = nullptr;
        }
        failEntry(chart, nullptr, chart->primitives, p.saved);
        return false;
    }
    p.padX = style.margin;
    p.padY = style.storedValue;
    p.hE = 2 * p.padY + p.hT;
    return true;
}

// The entry's own list, taking the chart's output; false when memory ran
// out.
bool openEntryList(EntryPass& p) {
    Chart* chart = p.chart;
    p.entry->right = 0;
    // The chart's list is remembered before the swap. Until closeEntryBox or failEntry puts it
    // back, whatever is emitted for the chart lands in the entry's list.
    p.own = chart->primitives;
    p.list = newRecordList();
    if (!p.list) {
        failEntry(chart, nullptr, p.own, p.saved);
        return false;
    }
    chart->primitives = p.list;

    const uint32_t kinds = chart->kindFlags;
    p.compact = (kinds & 0x08) || (kinds >> 24 & 0x01) || ((kinds & 0x04) && (chart->stateFlags >> 16 & 0x04));
    p.textsOnly = (legendWord(chart) & legendflag::textsOnly) != 0;
    return true;
}

// The error bars drawn sideways; true when there were any.
bool emitSidewaysErrorSamples(SampleFrame& f, int32_t half) {
    Chart* chart = f.chart;
    const uint32_t flags = f.flags;
    // The error id is set even if no bar follows, so a caller has to set the curve's id again
    // before it emits anything else.
    setErrorId(f);
    setAttributeRecord(chart, &f.curve->line3);
    // At most one case is drawn: both sides win over right, and right over left.
    if (flags & ls::errorSideways) {
        emitHorizontalErrorSample(chart, f.x0, f.ymid, half, half);
        emitHorizontalErrorSample(chart, f.x0, f.ymid, -half, half);
        return true;
    }
    if (flags & ls::errorRight) {
        emitHorizontalErrorSample(chart, f.x0, f.ymid, half, half);
        return true;
    }
    if (flags & ls::errorLeft) {
        emitHorizontalErrorSample(chart, f.x0, f.ymid, -half, half);
        return true;
    }
    return false;
}

// The error bars drawn up and down; true when there were any.
bool emitUpDownErrorSamples(SampleFrame& f, int32_t half) {
    Chart* chart = f.chart;
    const uint32_t flags = f.flags;
    setErrorId(f);
    setAttributeRecord(chart, &f.curve->line3);
    // As with the sideways bars, the first flag that matches decides: both, then up, then down.
    if (flags & ls::errorBoth) {
        emitVerticalErrorSample(chart, f.x0, f.ymid, half, half);
        emitVerticalErrorSample(chart, f.x0, f.ymid, -half, half);
        return true;
    }
    if (flags & ls::errorUp) {
        emitVerticalErrorSample(chart, f.x0, f.ymid, half, half);
        return true;
    }
    if (flags & ls::errorDown) {
        emitVerticalErrorSample(chart, f.x0, f.ymid, -half, half);
        return true;
    }
    return false;
}

// The sample of the curve's kind (a bar, a circle or a line, an enlarged
// marker in their stead) and the cross line.
void emitKindSample(const EntryPass& p, SampleFrame& f, int32_t y1) {
    Chart* chart = f.chart;
    ChartCurve& curve = p.curve;
    const uint32_t flags = f.flags;
    const int32_t band = f.band;
    setCurveId(f);
    // The first kind that matches wins, so a curve flagged as bar and line shows just the bar.
    if (flags & ls::bar) {
        if (f.enlarged)
            emitEnlargedMarker(f, band);
        else if (p.compact)
            emitBarSample(f, 0, p.hE);
        else
            emitBarSample(f, y1, band);
    } else if (flags & ls::openCircle) {
        if (f.enlarged)
            emitEnlargedMarker(f, band);
        else
            emitCircleSample(f, false);
    } else if (flags & ls::filledCircle) {
        if (f.enlarged)
            emitEnlargedMarker(f, band);
        else
            emitCircleSample(f, true);
    } else if ((flags & (ls::line | ls::fitLine)) && wantsLineSample(chart, &curve)) {
        // Either of the two option bits selects the alternative line attributes, those of fit
        // lines.
        const LineStyleEntry& line = (curve.options & 0xC0000) ? curve.line4 : curve.line2;
        setAttributeRecord(chart, &line);
        if (lineVisible(line)) emitLine(chart, 0, f.ymid, 0, 2 * f.x0, f.ymid, 0);
    }
    // Comes in addition to the kind's sample, not instead of it, and is drawn without asking
    // lineVisible.
    if (flags & ls::crossLine) {
        setAttributeRecord(chart, &curve.line2);
        emitLine(chart, 2 * f.x0, f.ymid, 0, 0, f.ymid, 0);
    }
}

// The samples left of the text: drop line, error bars, the kind's sample
// and the marker; the text begins right of them and the entry is at least
// as high as they are.
void emitEntrySamples(EntryPass& p) {
    Chart* chart = p.chart;
    ChartCurve& curve = p.curve;
    const int32_t curveNo = p.curveNo;
    const uint32_t flags = p.flags;
    const int32_t h = p.h;
    const int32_t padY = p.padY;
    int32_t& right = p.right;
    SampleFrame f{chart, &curve, curveNo, flags, 0, 0, 0, false};
    const bool narrow = flags & (ls::openCircle | ls::filledCircle);
    // Circles need a column one line high in width, other samples two. With h = 1000 the centre is
    // 500 or 1000, and the text starts at 1500 or 2500 once the gap of h / 2 is added below,
    // before its own padding.
    f.x0 = narrow ? h / 2 : h;
    right = narrow ? h : 2 * h;
    const int32_t half = h / 2;
    // The sample covers nine tenths of a line. For h = 1000 and padY = 200: y1 = 100, y2 = 1000,
    // ymid = 550 and band = 900; the padding then moves them to 300, 1200 and 750 and leaves band
    // as it is.
    int32_t y1 = static_cast<int32_t>(h * 0.1);
    int32_t y2 = static_cast<int32_t>(h * 0.9 + y1);
    f.ymid = y1 + (y2 - y1) / 2;
    int32_t band = y2 - y1;
    y1 += padY;
    y2 += padY;
    f.ymid += padY;
    f.enlarged = getMarkerBars(&curve) != 0 && (flags & ls::enlarged);
    // An enlarged marker may be up to two lines high. In place of a bar it takes all of that;
    // otherwise the curve's marker size limits it.
    if (f.enlarged) band = (flags & ls::bar) ? 2 * h : std::min(curve.styleValue, 2 * h);
    f.band = band;

    setCurveId(f);
    if (flags & ls::dropLine) {
        setAttributeRecord(chart, &curve.line2);
        emitLine(chart, f.x0, 0, 0, f.x0, f.ymid, 0);
    }
    bool errorSample = emitSidewaysErrorSamples(f, half);
    emitKindSample(p, f, y1);
    if (emitUpDownErrorSamples(f, half)) errorSample = true;
    // One registration covers sideways and upright bars, since both carry the same id. Its parent
    // is the curve's entry by full id: for curve 1, 1022 under 10022.
    if (errorSample)
        registerElement(chart, errorSampleIndex(curveNo), 1, 3, 8, static_cast<int16_t>(10000 + entryIndex(curveNo)));
    // The error samples have left their own id set; the marker belongs to the curve.
    setCurveId(f);
    if (flags & ls::marker) {
        if (f.enlarged)
            emitEnlargedMarker(f, band);
        else
            emitPlainMarker(f, band);
    }
    right += h / 2;
    p.hE = std::max(p.hE, band);
}

// The text, in a box of the bar's fill (with light or dark letters on it)
// where the legend shows texts only; false when it failed.
bool emitEntryText(EntryPass& p) {
    Chart* chart = p.chart;
    ChartCurve& curve = p.curve;
    const uint32_t flags = p.flags;
    const ChartTextStyle& style = p.style;
    const int32_t h = p.h, wT = p.wT, hT = p.hT, padX = p.padX, padY = p.padY;
    setElementId(chart, entryIndex(p.curveNo), 1);
    setAttributeRecord(chart, &style.frame);
    const FillStyleEntry* boxFill = nullptr;
    // Byte 2 of the legend's word moved down: textsOnBarBoxes (0x800000) is 0x80 here and
    // textsByBarColour (0x400000) is 0x40.
    const uint32_t textOptions = legendWord(chart) >> 16 & 0xFF;
    if (p.textsOnly && (flags & ls::bar) && (textOptions & 0xC0)) {
        if (textOptions & 0x80) boxFill = &curve.fill2;
        // Letters are chosen white or black against the bar's colour for fills of kind 1; with
        // other kinds they keep the colour of the text style.
        if ((textOptions & 0x40) && curve.fill2.kind == 1) {
            setDrawFlags(chart, drawflag::overrideColour);
            setOverrideColour(chart, needsLightText(curve.fill2.colour) ? ColourRecord{255, 255, 255, 0}
                                                                        : ColourRecord{0, 0, 0, 255});
        }
    }
    // A text taller than one line starts lower by the excess, so y + hT stays at padY + h and its
    // first line is level with the samples: h = 1000, hT = 2500 and padY = 200 give y = -1300. The
    // error bit is tested too because the sample emitters' results are not looked at, so a failure
    // there ends the entry here.
    if (!emitText(chart, padX + p.right, padY + std::min(0, h - hT), 0, wT, hT, curve.legendText, &style.charStyle,
                  static_cast<uint16_t>(style.flags), 0, boxFill) ||
        (chart->stateFlags & kOutOfMemory)) {
        failEntry(chart, p.list, p.own, p.saved);
        return false;
    }
    setDrawFlags(chart, drawflag::clearOverride);
    return true;
}

// The box: the entry's top-left corner to the origin. The entry keeps its
// list, the chart gets its own back, and the entry is registered.
void closeEntryBox(EntryPass& p) {
    Chart* chart = p.chart;
    LegendEntry* entry = p.entry;
    RecordList* list = p.list;
    const int32_t padY = p.padY;
    ExtentBox box, graphics;
    resetExtent3D(&box);
    resetExtent3D(&graphics);
    const int32_t count = countRecords(list, 0);
    accumulateItemExtents(list, 1, count, 0, &box, &graphics);
    // Padding is added once before the shift, for the space above, and once after it, for the
    // space below. With maxY = 1200, minY = 200 and padY = 200 the entry moves down by 1400, its
    // highest point lies at -200 and bottom is 200 - 1600 = -1400.
    int32_t top = box.maxY;
    if (!p.compact) top += padY;
    // Has to run while chart->primitives is still the entry's list, because it is told only the
    // chart and the range 1..count.
    translatePrimitives3D(chart, 0.0, -top / 10000.0, 0.0, 1, count);
    if (!p.compact) top += padY;
    entry->left = 0;
    entry->top = 0;
    entry->right = box.maxX + p.padX;
    entry->bottom = box.minY - top;
    entry->primitives = list;
    chart->primitives = p.own;
    // A chart below version 43 gets here even with its legend switched off; the entry is then
    // built but not registered.
    if (!(legendSwitchedOff(chart)))
        registerElement(chart, entryIndex(p.curveNo), 1, 3,
                        static_cast<int32_t>(convertCurveFlags(p.flags, getMarkerBars(&p.curve)) | 0x01), kLegendGroup);
}

} // namespace

int16_t emitLegendEntry(Chart* chart, int32_t curveNo, uint32_t flags, const char* extraText) {
    if (curveNo > 32 || curveNo < 0) return 1;
    ChartCurve& curve = chart->slots[curveNo];
    const bool builtHere = !curve.legendText;
    // Comes before the test for a legend that is switched off, so the curve receives its text in
    // that case too.
    if (builtHere && !buildEntryText(chart, curve, extraText)) return 0;
    if (legendSwitchedOff(chart) && chart->version >= 43) return 1;
    LegendEntry* entry = getLegendEntry(chart, curveNo);
    if (!entry) return 1;
    // The first call for a slot decides: later ones with other flags or texts change nothing until
    // freeLegendEntries has run.
    if (entry->primitives) return 1;

    // Must precede the setDrawFlags below, or the filled flag would be restored into the chart's
    // state.
    const SavedEmitState saved = saveEmitState(chart);
    setDrawFlags(chart, drawflag::filled);
    EntryPass p{.chart = chart,
                .curve = curve,
                .curveNo = curveNo,
                .flags = flags,
                .entry = entry,
                .saved = saved,
                .style = chart->legendStyle};
    // Both steps clean up after themselves through failEntry, so nothing is left to release here.
    if (!measureEntryText(p, builtHere) || !openEntryList(p)) return 0;
    // Without samples p.right stays 0 and the text begins right after the padding.
    if (!p.textsOnly) emitEntrySamples(p);
    entry->right = p.right;
    if (!emitEntryText(p)) return 0;
    closeEntryBox(p);
    restoreEmitState(chart, saved);
    return 1;
}
