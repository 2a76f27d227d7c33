// The attribute records of chart parts and their undoable edits.
#include "chart/dialogs/partattributes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "chart/dialogs/panelcaption.h"
#include "chart/dialogs/partdispatch.h"
#include "chart/model/chart.h"
#include "chart/model/chartcollect.h"
#include "chart/model/chartpartids.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/chartrecordcompare.h"
#include "framework/base/memory.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/selection.h"
#include "graph/editor/styles/fillpatterndialog.h"
#include "graph/editor/styles/linestyledialog.h"
#include "graph/editor/styles/markerdialog.h"
#include "graph/model/elements/chartpartclassops.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/chartpartlookup.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"
#include "views/colourdialog.h"

namespace {

constexpr uint32_t kTemplateLine = 0x4;          // kindFlags: curve line 1 from the template curve
constexpr uint32_t kOwnLabelFont = 0x200;        // kindFlags: curves have their own label font
constexpr uint32_t kRowsInRange = 0x100000;      // options
constexpr uint32_t kFits = 0x080C0000;           // options
constexpr uint32_t kLineSwitchable = 0x10000000; // options5
constexpr uint32_t kLineSwitchOn = 0x00200000;   // options5
constexpr uint32_t kFillSet = 0x4000000;         // options5
constexpr uint32_t kMarkersByValue = 0x20000;    // kindFlags: markers coloured by value
// The undo size counted for one record. The same amount is added after a push and released when
// the record is freed, so the two must stay equal.
constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(PartAttributeChange));

// Both ends belong to the range.
bool inRange(int16_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

// The curve of a curve part, or of kind 0x4 the template when the chart
// takes line 1 from it.
ChartCurve* partCurve(Chart* chart, int16_t partId, int32_t kind) {
    if (kind == partattr::line1 && (chart->kindFlags & kTemplateLine)) return &chart->templateCurve;
    return getChartCurve(chart, partId);
}

// For such a line the on/off state lives in the curve's options5 and not in the packed word of the
// line, so reading and writing must both go through that bit.
bool switchableLine1(const ChartCurve* curve, int16_t partClass, int32_t kind) {
    return partClass == partclass::curve && kind == partattr::line1 && (curve->options5 & kLineSwitchable);
}

ChartValueBox* boxOf(Chart* chart, int16_t partId) {
    // The legend box, 23101, gives null here; the callers test for it themselves.
    if (partId == 22001) return &chart->valueBoxes[0];
    if (partId == 23001) return &chart->valueBoxes[1];
    return nullptr;
}

} // namespace

// The result points into the chart, so writing through it changes the chart at once. Null means
// the part has no fill, which the undo handler and the setters use as their test. The kind matters
// for curves only; boxes and axes are told apart by part id.
FillStyleEntry* locatePartFill(Chart* chart, int16_t partId, int16_t partClass, int32_t kind) {
    if (!chart) return nullptr;
    switch (partClass) {
        case partclass::box:
            if (ChartValueBox* box = boxOf(chart, partId)) return &box->fill;
            return partId == 23101 ? &chart->legendFill : nullptr;
        case partclass::curve: {
            ChartCurve* curve = getChartCurve(chart, partId);
            // The numbers are shifted by one: kind fill1 is the record fill2 and kind fill2 is
            // fill3. The curve's record fill1 is the fill of its marker and is reached through the
            // marker functions.
            if (kind == partattr::fill1) return &curve->fill2;
            if (kind == partattr::fill2) return &curve->fill3;
            return nullptr;
        }
        case partclass::axis:
            // Part ids count from 1 and the array from 0, so part 5 is axes[4].
            if (inRange(partId, 1, 21)) return &chart->axes[partId - 1].backgroundFill;
            if (inRange(partId, 30101, 30103)) return &chart->plotFill;
            if (inRange(partId, 30104, 30121)) return &chart->secondFill;
            return nullptr;
        default: return nullptr;
    }
}

LineStyleEntry* locatePartLine(Chart* chart, int16_t partId, int16_t partClass, int32_t kind, int16_t* switchOffered) {
    int16_t offered = 1;
    LineStyleEntry* line = nullptr;
    if (chart && partClass == partclass::box) {
        if (ChartValueBox* box = boxOf(chart, partId))
            line = &box->frame;
        else if (partId == 23101)
            line = &chart->legendFrame;
    } else if (chart && partClass == partclass::curve) {
        ChartCurve* curve = partCurve(chart, partId, kind);
        offered = 0;
        if (kind == partattr::line1) {
            line = (!(curve->options & kRowsInRange) && (curve->options & kFits)) ? &curve->line4 : &curve->line2;
            offered = (curve->options5 & kLineSwitchable) ? 1 : 0;
        } else if (kind == partattr::line2) {
            line = &curve->line3;
        } else if (kind == partattr::line3) {
            line = &curve->line4;
        }
    } else if (chart && partClass == partclass::axis) {
        // The two frames belong to the chart and not to an axis, so their ids are tested before
        // the axis lookup.
        if (inRange(partId, 30101, 30103)) {
            line = &chart->plotFrame;
        } else if (inRange(partId, 30104, 30121)) {
            line = &chart->secondFrame;
        } else if (ChartAxis* axis = getChartAxis(chart, partId)) {
            // The hundreds of the part id choose the mark: 30201 / 100 - 302 is 0, 30315 gives 1
            // and 30422 gives 2. The range tests keep the index within 0 to 2. Ids that match no
            // range fall through to the axis line itself.
            if (inRange(partId, 10001, 10021))
                line = &axis->tickSets[0].line;
            else if (inRange(partId, 30201, 30222) || inRange(partId, 30301, 30322) || inRange(partId, 30401, 30422))
                line = &axis->marks[partId / 100 - 302].line;
            else if (inRange(partId, 30501, 30522))
                line = &axis->tickSets[1].line;
            else if (inRange(partId, 30601, 30622) || inRange(partId, 30701, 30722))
                line = &axis->tickLine;
            else
                line = &axis->axisLine;
        }
    }
    if (switchOffered) *switchOffered = offered;
    return line;
}

ChartTextStyle* locatePartTextStyle(Chart* chart, int16_t partId, int16_t partClass) {
    if (!chart) return nullptr;
    switch (partClass) {
        case partclass::box:
            // The value boxes and the legend share one text style, so a change through one of them
            // shows in the others.
            return partId == 22001 || partId == 23001 || partId == 23101 ? &chart->legendStyle : nullptr;
        case partclass::curve:
            // Without the own-font flag the curve labels use the legend's style too, and an edit
            // through a curve then changes the legend's text.
            return (chart->kindFlags & kOwnLabelFont) ? &getChartCurve(chart, partId)->valueLabels.style
                                                      : &chart->legendStyle;
        case partclass::axis: {
            ChartAxis* axis = getChartAxis(chart, partId);
            if (!axis) return nullptr;
            if (inRange(partId, 30001, 30021)) return &axis->titleStyle;
            // The index into the marks comes from the hundreds of the id, as for the lines: 30305
            // / 100 - 302 is 1.
            if (inRange(partId, 30201, 30222) || inRange(partId, 30301, 30322) || inRange(partId, 30401, 30422))
                return &axis->marks[partId / 100 - 302].style;
            if (inRange(partId, 30601, 30622)) return &axis->labels.style;
            if (inRange(partId, 30701, 30722)) return &axis->labels2.style;
            return nullptr;
        }
        default: return nullptr;
    }
}

// Splits the packed word into separate fields for the dialog. The switch is inverted: line mode 0
// gives lineSwitch 1, which means no line, and other modes give 0. packLineRequest is the way
// back.
LineRequest unpackLineRequest(const LineStyleEntry& line) {
    LineRequest r{};
    r.colour = line.colour;
    r.width = line.width;
    r.startEnd = static_cast<int16_t>(line.packed & linebits::startStyleMask);
    r.finishEnd = static_cast<int16_t>((line.packed & linebits::endStyleMask) >> 2);
    r.lineType = static_cast<int16_t>(linebits::lineType(line.packed));
    r.lineSwitch = linebits::lineMode(line.packed) == 0 ? 1 : 0;
    return r;
}

void packLineRequest(LineStyleEntry* line, const LineRequest& r) {
    line->colour = r.colour;
    line->width = r.width;
    uint16_t packed = line->packed;
    // An end style of -1 on either side leaves both ends as they were. Otherwise the start takes
    // the two lowest bits and the finish the next two: start 1 and finish 2 give 1 | 2 << 2 = 9.
    if (r.startEnd != -1 && r.finishEnd != -1)
        packed = static_cast<uint16_t>((packed & ~(linebits::startStyleMask | linebits::endStyleMask)) |
                                       (r.startEnd & 3) | (r.finishEnd & 3) << 2);
    packed = linebits::withLineType(packed, static_cast<unsigned>(r.lineType));
    // A lineSwitch of 0 becomes mode 1, which is 0x800 after the shift; any other value becomes
    // mode 0, no line. The remaining bits of the word are kept.
    const unsigned state = r.lineSwitch == 0 ? 1u : 0u;
    line->packed = static_cast<uint16_t>((packed & ~linebits::lineModeMask) | state << 11);
}

// Writes a fill without recording undo. Returns 0 with nothing changed when the part has no fill.
int16_t setPartFill(Chart* chart, int16_t partId, int16_t partClass, int32_t kind, const FillStyleEntry& fill) {
    FillStyleEntry* located = locatePartFill(chart, partId, partClass, kind);
    if (!located) return 0;
    *located = fill;
    // A curve with an index of 1 or more is also marked in options5 as having its fill set.
    if (partClass == partclass::curve && mapCurveIdToIndex(partId) >= 1)
        getChartCurve(chart, partId)->options5 |= kFillSet;
    return 1;
}

// Writes a line without recording undo. The request comes by value because its switch may be
// changed here before packing, and the caller's record must keep what was asked for.
int16_t setPartLine(Chart* chart, int16_t partId, int16_t partClass, int32_t kind, LineRequest r) {
    LineStyleEntry* located = locatePartLine(chart, partId, partClass, kind, nullptr);
    if (!located) return 0;
    if (partClass == partclass::curve && kind == partattr::line1) {
        ChartCurve* curve = partCurve(chart, partId, kind);
        // The on/off choice goes to the curve's options5 bit, and the packed mode is then forced
        // to on. readLine takes the switch back from the same bit.
        if (curve->options5 & kLineSwitchable) {
            curve->options5 =
                r.lineSwitch == 0 ? (curve->options5 | kLineSwitchOn) : (curve->options5 & ~kLineSwitchOn);
            r.lineSwitch = 0;
        }
    }
    // The frames of the plot areas are switched off by a width below 1, whatever switch the
    // request holds.
    if (partClass == partclass::axis && inRange(partId, 30101, 30121) && r.width < 1) r.lineSwitch = 1;
    packLineRequest(located, r);
    // The tick line was just written through the located record. The minor ticks have a record of
    // their own that these part ids do not reach, so it is copied here to keep both alike.
    if (partClass == partclass::axis && (inRange(partId, 30601, 30622) || inRange(partId, 30701, 30722))) {
        if (ChartAxis* axis = getChartAxis(chart, partId)) axis->minorTickLine = axis->tickLine;
    }
    return 1;
}

namespace {

// The program's dialogs.
int16_t fillDialog(QplWindow* window, FillStyleEntry* fill) {
    GraphDocument* d = graphDocumentOf(window);
    int16_t model = d ? d->colourModel : 0;
    // The dialog works on a copy, so a cancel leaves the caller's fill alone. The colour model
    // goes back to the document only after a confirmed dialog. Without a document, model and unit
    // are 0.
    FillStyleEntry copy = *fill;
    if (!editFillPattern(&model, d ? d->unit : 0, &copy, fillkinds::all)) return 0;
    if (d) d->colourModel = model;
    *fill = copy;
    return 1;
}

int16_t lineDialog(QplWindow* window, LineRequest* line, int16_t switchOffered) {
    GraphDocument* d = graphDocumentOf(window);
    // The dialog has its own record layout, so the fields are copied in here and out again after
    // OK. Its noLine has the same sense as lineSwitch: 1 means no line.
    LineStyleRecord record{line->colour,    line->lineType, line->width, line->startEnd, line->finishEnd, 0,
                           line->lineSwitch};
    int16_t model = d ? d->colourModel : 0;
    int16_t colourAllowed = 1;
    if (!editLineStyle(&model, d ? d->unit : 0, &record, &colourAllowed, switchOffered)) return 0;
    if (d) d->colourModel = model;
    line->colour = record.colour;
    line->lineType = record.style;
    line->width = record.width;
    line->startEnd = record.startEnd;
    line->finishEnd = record.finishEnd;
    line->lineSwitch = record.noLine;
    return 1;
}

int16_t textStyleDialog(QplWindow* window, ChartTextStyle* style) {
    GraphDocument* d = graphDocumentOf(window);
    ColourModelPair model{d ? d->colourModel : int16_t{0}, 1};
    // The style is the value in the change record and not the chart's own, so the chart is changed
    // only when the record is applied.
    if (!editTextStyleFont(&model, style)) return 0;
    if (d) d->colourModel = model.model;
    return 1;
}

int16_t markerDialog(QplWindow* window, CurveMarker* marker, int16_t sizeOnly, int16_t fillAllowed) {
    GraphDocument* d = graphDocumentOf(window);
    int16_t model = d ? d->colourModel : 0;
    MarkerRecord shape{marker->size, marker->symbol};
    LineStyleEntry line = marker->line;
    FillStyleEntry fill = marker->fill;
    const int16_t answer = editMarker(&model, d ? d->unit : 0, sizeOnly, &shape, &line, &fill, fillAllowed);
    // An answer other than cancelled counts as confirmed, and the size, symbol, line and fill are
    // then taken over together.
    if (answer == markerresult::cancelled) return 0;
    if (d) d->colourModel = model;
    marker->size = shape.size;
    marker->symbol = static_cast<int16_t>(shape.symbol);
    marker->line = line;
    marker->fill = fill;
    return 1;
}

// Unlike the other four dialogs, this one does not write a colour model back to the document.
int16_t colourDialog(QplWindow* window, ColourRecord* colour) {
    GraphDocument* d = graphDocumentOf(window);
    return editColour(ColourModelPair{d ? d->colourModel : int16_t{0}, 1}, colour);
}

constexpr PartAttributeDialogs kProgramDialogs{
    .editFill = fillDialog,
    .editLine = lineDialog,
    .editTextStyle = textStyleDialog,
    .editMarker = markerDialog,
    .editColour = colourDialog,
};

// Global: the installed dialogs (the program's, or a test's).
const PartAttributeDialogs* installedDialogs = &kProgramDialogs;

// The five colours of a curve's colour edit, in record order.
ColourRecord* curveColour(ChartCurve* curve, int i) {
    switch (i) {
        case 0: return &curve->line2.colour;
        case 1: return &curve->line3.colour;
        case 2: return &curve->line4.colour;
        case 3: return &curve->line1.colour;
        default: return &curve->fill1.colour;
    }
}

// What one attribute kind does inside the common handler.
struct AttributeKind {
    StringId menuText;
    GraphUndoHandler handler;
    // Whether the part has the record.
    bool (*located)(const PartAttributeChange& r);
    // Stores the part's current value into the record.
    void (*read)(PartAttributeChange* r);
    // The dialog on the current value, writing the chosen value into the
    // record; nonzero when confirmed.
    int16_t (*edit)(QplWindow* window, PartAttributeChange* r);
    // Writes the record's value into the part.
    void (*apply)(PartAttributeChange* r);
};

// Fill.
bool fillLocated(const PartAttributeChange& r) { return locatePartFill(r.chart, r.partId, r.partClass, r.kind); }
void readFill(PartAttributeChange* r) { r->value.fill = *locatePartFill(r->chart, r->partId, r->partClass, r->kind); }
int16_t editFill(QplWindow* window, PartAttributeChange* r) {
    readFill(r);
    // Without an installed dialog the edit counts as cancelled.
    return installedDialogs->editFill ? installedDialogs->editFill(window, &r->value.fill) : 0;
}
void applyFill(PartAttributeChange* r) { setPartFill(r->chart, r->partId, r->partClass, r->kind, r->value.fill); }

// Line: the switch of a switchable line 1 of a curve is the curve's own.
bool lineLocated(const PartAttributeChange& r) {
    return locatePartLine(r.chart, r.partId, r.partClass, r.kind, nullptr);
}
void readLine(PartAttributeChange* r) {
    r->value.line = unpackLineRequest(*locatePartLine(r->chart, r->partId, r->partClass, r->kind, nullptr));
    const ChartCurve* curve = r->partClass == partclass::curve ? partCurve(r->chart, r->partId, r->kind) : nullptr;
    // The packed mode of a switchable line does not tell its state, because setPartLine forces it
    // to on. The switch is therefore taken from options5: bit set gives 0, bit clear gives 1.
    if (curve && switchableLine1(curve, r->partClass, r->kind))
        r->value.line.lineSwitch = (curve->options5 & kLineSwitchOn) ? 0 : 1;
}
int16_t editLine(QplWindow* window, PartAttributeChange* r) {
    int16_t offered = 0;
    // Called for the switch answer alone; the line itself is read in the next step.
    locatePartLine(r->chart, r->partId, r->partClass, r->kind, &offered);
    readLine(r);
    r->value.line.zero = 0;
    return installedDialogs->editLine ? installedDialogs->editLine(window, &r->value.line, offered) : 0;
}
void applyLine(PartAttributeChange* r) { setPartLine(r->chart, r->partId, r->partClass, r->kind, r->value.line); }

// Text style.
bool textLocated(const PartAttributeChange& r) { return locatePartTextStyle(r.chart, r.partId, r.partClass); }
void readText(PartAttributeChange* r) { r->value.textStyle = *locatePartTextStyle(r->chart, r->partId, r->partClass); }
int16_t editText(QplWindow* window, PartAttributeChange* r) {
    readText(r);
    return installedDialogs->editTextStyle ? installedDialogs->editTextStyle(window, &r->value.textStyle) : 0;
}
void applyText(PartAttributeChange* r) { *locatePartTextStyle(r->chart, r->partId, r->partClass) = r->value.textStyle; }

// Marker and colours: curves only.
bool curveLocated(const PartAttributeChange& r) { return r.chart && r.partClass == partclass::curve; }
void readPartAttributesMarker(PartAttributeChange* r) {
    const ChartCurve* c = getChartCurve(r->chart, r->partId);
    // A marker is spread over four fields of the curve; applyMarker writes the same four back.
    r->value.marker = CurveMarker{c->styleValue, c->styleWord, c->line1, c->fill1};
}
int16_t editMarkerOf(QplWindow* window, PartAttributeChange* r) {
    readPartAttributesMarker(r);
    // A nonzero third shape word limits the dialog to the size. The fill is not offered when the
    // chart colours its markers by value.
    const int16_t sizeOnly = getChartCurve(r->chart, r->partId)->shapeWords[2] != 0 ? 1 : 0;
    const int16_t fillAllowed = (r->chart->kindFlags & kMarkersByValue) ? 0 : 1;
    return installedDialogs->editMarker ? installedDialogs->editMarker(window, &r->value.marker, sizeOnly, fillAllowed)
                                        : 0;
}
void applyMarker(PartAttributeChange* r) {
    ChartCurve* c = getChartCurve(r->chart, r->partId);
    c->styleValue = r->value.marker.size;
    c->styleWord = r->value.marker.symbol;
    c->line1 = r->value.marker.line;
    c->fill1 = r->value.marker.fill;
}
void readColours(PartAttributeChange* r) {
    ChartCurve* c = getChartCurve(r->chart, r->partId);
    for (int i = 0; i < 5; ++i) r->value.colours[i] = *curveColour(c, i);
}
int16_t editColours(QplWindow* window, PartAttributeChange* r) {
    // The dialog starts from the colour of line2 and its one answer fills all five slots. The undo
    // step is read separately with readColours, so five different colours come back on undo.
    ColourRecord chosen = getChartCurve(r->chart, r->partId)->line2.colour;
    if (!installedDialogs->editColour || !installedDialogs->editColour(window, &chosen)) return 0;
    for (ColourRecord& c : r->value.colours) c = chosen;
    return 1;
}
void applyColours(PartAttributeChange* r) {
    ChartCurve* c = getChartCurve(r->chart, r->partId);
    for (int i = 0; i < 5; ++i) *curveColour(c, i) = r->value.colours[i];
}

int16_t undoFill(QplWindow* w, void* data, int16_t mode) {
    return commitFillChange(w, static_cast<PartAttributeChange*>(data), mode);
}
int16_t undoLine(QplWindow* w, void* data, int16_t mode) {
    return commitLineChange(w, static_cast<PartAttributeChange*>(data), mode);
}
int16_t undoText(QplWindow* w, void* data, int16_t mode) {
    return commitTextStyleChange(w, static_cast<PartAttributeChange*>(data), mode);
}
int16_t undoMarker(QplWindow* w, void* data, int16_t mode) {
    return commitMarkerChange(w, static_cast<PartAttributeChange*>(data), mode);
}
int16_t undoColours(QplWindow* w, void* data, int16_t mode) {
    return commitColourChange(w, static_cast<PartAttributeChange*>(data), mode);
}

constexpr AttributeKind kFillKind{ids::grapheditor::undoFill, undoFill, fillLocated, readFill, editFill, applyFill};
constexpr AttributeKind kLineKind{
    ids::grapheditor::undoLineStyle, undoLine, lineLocated, readLine, editLine, applyLine};
constexpr AttributeKind kTextKind{
    ids::grapheditor::undoTextAttributes, undoText, textLocated, readText, editText, applyText};
constexpr AttributeKind kMarkerKind{ids::grapheditor::undoMarker, undoMarker,   curveLocated,
                                    readPartAttributesMarker,     editMarkerOf, applyMarker};
constexpr AttributeKind kColourKind{
    ids::grapheditor::undoCurveColours, undoColours, curveLocated, readColours, editColours, applyColours};

// The handler all five kinds share.
int16_t runAttributeChange(const AttributeKind& k, QplWindow* window, PartAttributeChange* r, int16_t mode) {
    GraphDocument* d = graphDocumentOf(window);
    // Tested before the document, so the record is freed even without one. It must come from
    // allocMem; the stack records of editPartAttribute are passed with mode 0 only.
    if (mode == -1) {
        if (d) releaseUndoSize(d, kRecordSize);
        freeMem(r);
        return 1;
    }
    if (!d) return 0;
    // The located test guards the reads and writes below. A step whose part can no longer be found
    // ends the undo.
    if (!k.located(*r)) {
        abandonUndo(d, 0);
        return 0;
    }
    const bool recording = d->undoEnabled && (mode == 0 || mode == 1);
    PartAttributeChange* step = nullptr;
    if (recording) {
        // The old value is saved before the dialog and before apply, which overwrites it. The copy
        // of r supplies chart, part and kind; read then replaces the value with the part's current
        // one.
        step = static_cast<PartAttributeChange*>(allocMem(kRecordSize));
        if (!step) {
            abandonUndo(d, 0);
            return 0;
        }
        *step = *r;
        k.read(step);
    }
    if (mode == 0 && !k.edit(window, r)) {
        freeMem(step);
        return 0;
    }
    // The chart record is copied before the change and compared after it, to notice an OK without
    // effect. Undo and redo skip this and are recorded without the comparison.
    const std::vector<char> before = mode == 0 && recording ? copyChartRecord(r->chart) : std::vector<char>{};
    k.apply(r);
    // Undo and redo bring the charts up to date here; an edit through the dialog does not.
    if (mode == 1 || mode == 2) updateCharts(window, r->chart, nullptr, nullptr, kRecomputeKeepingParameters);
    if (!recording) return 1;
    // An OK that changed nothing leaves the undo list alone.
    if (mode == 0 && matchesChartRecord(before, r->chart)) {
        freeMem(step);
        return 1;
    }
    // After a successful push the undo list holds the step, and it is freed later through mode -1.
    // Until then it belongs to this function, which must free it on every way out.
    if (!pushUndoRecord(d, step, k.handler, mode == 1 ? 1 : 0, k.menuText)) {
        freeMem(step);
        abandonUndo(d, 0);
        return 0;
    }
    // Counted only once the push has succeeded, to match the release made in mode -1.
    addUndoSize(d, kRecordSize);
    return 1;
}

// A direct setter: the value written without a dialog, recorded with the
// handler of its kind.
int16_t applyDirect(const AttributeKind& k, QplWindow* window, PartAttributeChange* r,
                    void (*write)(PartAttributeChange* r, const void* value), const void* value) {
    GraphDocument* d = graphDocumentOf(window);
    if (!d || !k.located(*r)) return 0;
    PartAttributeChange* step = nullptr;
    if (d->undoEnabled) {
        // The step is a separate copy, so reading the old value into it leaves the new value
        // waiting in r.
        step = static_cast<PartAttributeChange*>(allocMem(kRecordSize));
        if (!step) return 0;
        *step = *r;
        k.read(step);
    }
    write(r, value);
    if (!step) return 1;
    if (!pushUndoRecord(d, step, k.handler, 0, k.menuText)) {
        freeMem(step);
        abandonUndo(d, 0);
        return 0;
    }
    addUndoSize(d, kRecordSize);
    return 1;
}

PartAttributeChange partRecord(Chart* chart, int16_t partId, int16_t partClass, int32_t kind) {
    // The value part starts as zeros, so a caller must fill it, or have it read from the part,
    // before it is applied whole.
    PartAttributeChange r{};
    r.chart = chart;
    r.partId = partId;
    r.partClass = partClass;
    r.kind = kind;
    return r;
}

} // namespace

void setPartAttributeDialogs(const PartAttributeDialogs* dialogs) {
    // Null brings back the program's own dialogs. The pointer is kept and the table not copied, so
    // a table passed in must live as long as it is installed.
    installedDialogs = dialogs ? dialogs : &kProgramDialogs;
}

int16_t commitFillChange(QplWindow* w, PartAttributeChange* r, int16_t mode) {
    return runAttributeChange(kFillKind, w, r, mode);
}
int16_t commitLineChange(QplWindow* w, PartAttributeChange* r, int16_t mode) {
    return runAttributeChange(kLineKind, w, r, mode);
}
int16_t commitTextStyleChange(QplWindow* w, PartAttributeChange* r, int16_t mode) {
    return runAttributeChange(kTextKind, w, r, mode);
}
int16_t commitMarkerChange(QplWindow* w, PartAttributeChange* r, int16_t mode) {
    return runAttributeChange(kMarkerKind, w, r, mode);
}
int16_t commitColourChange(QplWindow* w, PartAttributeChange* r, int16_t mode) {
    // Mode -1 has to pass whatever the part class is, or the record would not be freed.
    if (r->partClass != partclass::curve && mode != -1) return 0;
    return runAttributeChange(kColourKind, w, r, mode);
}

// The kind chooses the dialog, and for curves also the record it works on. The record on the stack
// is enough because the undo step is a separate allocation. An unknown kind returns 0.
int16_t editPartAttribute(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass, int32_t kind) {
    if (!chart) return 0;
    PartAttributeChange r = partRecord(chart, partId, partClass, kind);
    switch (kind) {
        case partattr::colour: return commitColourChange(window, &r, 0);
        case partattr::fill1:
        case partattr::fill2: return commitFillChange(window, &r, 0);
        case partattr::textStyle: return commitTextStyleChange(window, &r, 0);
        case partattr::line1:
        case partattr::line2:
        case partattr::line3: return commitLineChange(window, &r, 0);
        case partattr::marker: return commitMarkerChange(window, &r, 0);
        default: return 0;
    }
}

int16_t setPartFillDirect(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass, int32_t kind,
                          const FillStyleEntry& fill) {
    PartAttributeChange r = partRecord(chart, partId, partClass, kind);
    r.value.fill = fill;
    return applyDirect(
        kFillKind, window, &r, [](PartAttributeChange* p, const void*) { applyFill(p); }, nullptr);
}

int16_t setPartLineDirect(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass, int32_t kind,
                          const LineStyleEntry& line) {
    PartAttributeChange r = partRecord(chart, partId, partClass, kind);
    r.value.line = unpackLineRequest(line);
    return applyDirect(
        kLineKind, window, &r, [](PartAttributeChange* p, const void*) { applyLine(p); }, nullptr);
}

int16_t setPartTextStyleDirect(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass,
                               const ColourRecord& colour, int32_t size, int16_t fontId) {
    PartAttributeChange r = partRecord(chart, partId, partClass, partattr::textStyle);
    struct TextValue {
        ColourRecord colour;
        int32_t size;
        int16_t fontId;
    } value{colour, size, fontId};
    // Only font, size and colour are written; the override flags and the rest of the style stay.
    // applyText would not do here, because it stores the whole style and the one in r is all
    // zeros. The lambda captures nothing, as a plain function pointer requires, so the values come
    // in through the void pointer.
    auto write = [](PartAttributeChange* p, const void* v) {
        const auto* t = static_cast<const TextValue*>(v);
        ChartTextStyle* style = locatePartTextStyle(p->chart, p->partId, p->partClass);
        style->charStyle.font = t->fontId;
        style->charStyle.size = t->size;
        style->charStyle.colour = t->colour;
    };
    return applyDirect(kTextKind, window, &r, write, &value);
}

int16_t setCurveMarkerDirect(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass,
                             const CurveMarker& marker) {
    PartAttributeChange r = partRecord(chart, partId, partClass, partattr::marker);
    // The whole marker is replaced: size, symbol, line and fill.
    r.value.marker = marker;
    return applyDirect(
        kMarkerKind, window, &r, [](PartAttributeChange* p, const void*) { applyMarker(p); }, nullptr);
}

namespace {

// The marker command's step over several curves: each entry holds a
// curve's marker, exchanged with the curve's at undo and redo.
struct CurveMarkersChange {
    int32_t count;
    PartAttributeChange* entries; // owned
};

// Depends on the count, so it must be computed while the record still exists. The size added after
// a push and the one released later agree because the count is not changed in between.
int32_t markersSize(const CurveMarkersChange* c) {
    return static_cast<int32_t>(sizeof(CurveMarkersChange)) + c->count * kRecordSize;
}

// A new record with the entries' parts and their current markers; null
// when memory ran out.
CurveMarkersChange* snapshotMarkers(const PartAttributeChange* parts, int32_t count) {
    auto* c = static_cast<CurveMarkersChange*>(allocMem(sizeof(CurveMarkersChange)));
    auto* entries = static_cast<PartAttributeChange*>(allocMem(kRecordSize * count));
    // The two blocks are allocated separately, and when one fails the other is given back. The
    // count must be above 0; both callers work from a list that is not empty.
    if (!c || !entries) {
        freeMem(c);
        freeMem(entries);
        return nullptr;
    }
    c->count = count;
    c->entries = entries;
    for (int32_t i = 0; i < count; ++i) {
        // The copy brings chart and part id; the marker copied along is then replaced by the one
        // the curve has now.
        entries[i] = parts[i];
        readPartAttributesMarker(&entries[i]);
    }
    return c;
}

void freeMarkers(CurveMarkersChange* c) {
    if (!c) return;
    freeMem(c->entries);
    freeMem(c);
}

// Undo pushes a record of the markers it replaces, which redo applies.
int16_t undoCurveMarkers(QplWindow* window, void* data, int16_t mode) {
    auto* c = static_cast<CurveMarkersChange*>(data);
    GraphDocument* d = graphDocumentOf(window);
    if (mode == -1) {
        // The size is read from the record, so this must come before the record is freed.
        if (d) releaseUndoSize(d, markersSize(c));
        freeMarkers(c);
        return 1;
    }
    if (!d) return 0;
    CurveMarkersChange* step = nullptr;
    // The snapshot has to precede the loop that overwrites the markers. If memory runs out, no
    // curve has been touched yet.
    if (mode == 1 && d->undoEnabled) {
        step = snapshotMarkers(c->entries, c->count);
        if (!step) {
            abandonUndo(d, 0);
            return 0;
        }
    }
    for (int32_t i = 0; i < c->count; ++i) applyMarker(&c->entries[i]);
    // Several curves may lie in one chart, and a chart is recomputed once: three curves in one
    // chart and one in another make two updates.
    std::vector<Chart*> charts;
    for (int32_t i = 0; i < c->count; ++i)
        if (std::find(charts.begin(), charts.end(), c->entries[i].chart) == charts.end())
            charts.push_back(c->entries[i].chart);
    for (Chart* chart : charts) updateCharts(window, chart, nullptr, nullptr, 1);
    if (!step) return 1;
    if (!pushUndoRecord(d, step, undoCurveMarkers, 1, ids::grapheditor::undoMarker)) {
        freeMarkers(step);
        abandonUndo(d, 0);
        return 0;
    }
    addUndoSize(d, markersSize(step));
    return 1;
}

} // namespace

// Collects the selected curves that are not locked, records their markers as one undo step and
// then sets the new marker. Returns 0 when no such curve is found or the step cannot be recorded.
int16_t applyMarkerToSelectedCurves(GraphDocument* d, const CurveMarker& marker) {
    if (!d) return 0;
    std::vector<PartAttributeChange> parts;
    for (ChartPartElement* part : listChartParts(d)) {
        const GraphElement& e = part->group.header;
        if (part->partKind != partclass::curve || !(e.flags & elementflag::selected) || (e.flags & elementflag::locked))
            continue;
        Chart* chart = chartOfPartElement(d, part);
        if (!chart) continue;
        parts.push_back(partRecord(chart, part->partId, partclass::curve, partattr::marker));
    }
    // With nothing to change, no empty step enters the undo list.
    if (parts.empty()) return 0;
    CurveMarkersChange* step = nullptr;
    if (d->undoEnabled) {
        step = snapshotMarkers(parts.data(), static_cast<int32_t>(parts.size()));
        if (!step) {
            abandonUndo(d, 0);
            return 0;
        }
        // The step is pushed before the first marker is written, so a failed push leaves the
        // curves as they were. From here on the undo list holds the step.
        if (!pushUndoRecord(d, step, undoCurveMarkers, 0, ids::grapheditor::undoMarker)) {
            freeMarkers(step);
            abandonUndo(d, 0);
            return 0;
        }
        addUndoSize(d, markersSize(step));
    }
    for (PartAttributeChange& p : parts) {
        // The snapshot has entries of its own, so overwriting these values does not disturb the
        // markers kept for undo.
        p.value.marker = marker;
        applyMarker(&p);
    }
    // Charts are told apart by their headerValue, and an update is posted once for each different
    // value, however many curves were changed.
    std::vector<int32_t> keys;
    for (const PartAttributeChange& p : parts)
        if (std::find(keys.begin(), keys.end(), p.chart->headerValue) == keys.end())
            keys.push_back(p.chart->headerValue);
    for (int32_t key : keys) postPartChartUpdate(d, key);
    return 1;
}

// Adds the curves with this size and symbol to the selection and returns how many were added.
// Curves already selected are skipped and not counted, so a second call with the same values finds
// 0.
int32_t selectCurvesWithMarker(GraphDocument* d, int32_t size, int32_t symbol) {
    if (!d) return 0;
    int32_t selected = 0;
    for (ChartPartElement* part : listChartParts(d)) {
        GraphElement& e = part->group.header;
        if (part->partKind != partclass::curve || part->partId < partid::firstCurve ||
            part->partId > partid::lastCurve || (e.flags & elementflag::selected))
            continue;
        Chart* chart = chartOfPartElement(d, part);
        if (!chart) continue;
        const ChartCurve* curve = getChartCurve(chart, part->partId);
        // Size and symbol must both match exactly; line and fill of the marker are not compared.
        if (curve->styleValue != size || curve->styleWord != symbol) continue;
        selectElement(d, &e, 1);
        ++selected;
    }
    return selected;
}
