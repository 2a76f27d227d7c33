// The attribute records of chart parts (fills, lines, text styles, a
// curve's marker and colours): where each part keeps them, their edit in
// the style dialogs and the setters that apply ready-made values, each
// change one undo step of the graph window.
#pragma once
#include <cstdint>

#include "chart/model/chartparts.h"
#include "framework/base/colourrecord.h"
#include "framework/base/stringid.h"
#include "graphics/styleentry.h"

struct Chart;
struct GraphDocument;
struct QplWindow;

// Kind bits of the attribute edits.
namespace partattr {
constexpr int32_t textStyle = 0x1, marker = 0x2, line1 = 0x4, line2 = 0x8, fill1 = 0x10, line3 = 0x8000;
constexpr int32_t fill2 = 0x10000, colour = 0x8000000;
} // namespace partattr

// The line as the line dialog edits it; `lineSwitch` 1 means no line.
struct LineRequest {
    ColourRecord colour;
    int16_t lineType;
    int16_t width;
    int16_t startEnd; // -1 with finishEnd -1: the ends are kept
    int16_t finishEnd;
    int16_t zero;
    int16_t lineSwitch;
};

// A curve's marker: size in document units, symbol, outline and fill.
struct CurveMarker {
    int32_t size;
    int16_t symbol;
    LineStyleEntry line;
    FillStyleEntry fill;
};

// The undo record of every attribute edit: the part and one value.
struct PartAttributeChange {
    Chart* chart;
    int16_t partId;
    int16_t partClass;
    int32_t kind;
    union {
        FillStyleEntry fill;
        LineRequest line;
        ChartTextStyle textStyle;
        CurveMarker marker;
        ColourRecord colours[5]; // lines 1 to 3, marker line, marker fill
    } value;
};

// Locators: the record of the part, or null where the part has none.
FillStyleEntry* locatePartFill(Chart* chart, int16_t partId, int16_t partClass, int32_t kind);
// `switchOffered` (may be null) tells whether the line dialog offers its
// switch.
LineStyleEntry* locatePartLine(Chart* chart, int16_t partId, int16_t partClass, int32_t kind, int16_t* switchOffered);
ChartTextStyle* locatePartTextStyle(Chart* chart, int16_t partId, int16_t partClass);

// The line record as a request and back (colour, width, ends, type, state
// code; the top three bits of the record stay).
LineRequest unpackLineRequest(const LineStyleEntry& line);
void packLineRequest(LineStyleEntry* line, const LineRequest& request);
// Write a value with its side effects; 0 when the part has no such record.
int16_t setPartFill(Chart* chart, int16_t partId, int16_t partClass, int32_t kind, const FillStyleEntry& fill);
int16_t setPartLine(Chart* chart, int16_t partId, int16_t partClass, int32_t kind, LineRequest request);

// The dialog of the attribute kind on the part as one undo step; nonzero
// when applied. The caller recalculates.
int16_t editPartAttribute(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass, int32_t kind);
// The undo handlers (mode 0 dialog, 1 undo, 2 redo, -1 release).
int16_t commitFillChange(QplWindow* window, PartAttributeChange* record, int16_t mode);
int16_t commitLineChange(QplWindow* window, PartAttributeChange* record, int16_t mode);
int16_t commitTextStyleChange(QplWindow* window, PartAttributeChange* record, int16_t mode);
int16_t commitMarkerChange(QplWindow* window, PartAttributeChange* record, int16_t mode);
int16_t commitColourChange(QplWindow* window, PartAttributeChange* record, int16_t mode);

// Direct setters: the value without a dialog, one undo step each; nonzero
// when applied. They never recalculate.
int16_t setPartFillDirect(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass, int32_t kind,
                          const FillStyleEntry& fill);
int16_t setPartLineDirect(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass, int32_t kind,
                          const LineStyleEntry& line);
int16_t setPartTextStyleDirect(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass,
                               const ColourRecord& colour, int32_t size, int16_t fontId);
int16_t setCurveMarkerDirect(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass,
                             const CurveMarker& marker);

// The marker command on the selected curve parts of the document: every one
// takes the marker, all in one undo step; 1 when a curve changed. Their
// charts are recalculated later, once the command has returned.
int16_t applyMarkerToSelectedCurves(GraphDocument* document, const CurveMarker& marker);
// Selects the curve part of every curve whose marker has the size and
// symbol; the number selected.
int32_t selectCurvesWithMarker(GraphDocument* document, int32_t size, int32_t symbol);

// The dialogs behind the edits; a test installs its own, null puts the
// program's back. Each answers nonzero when confirmed and then has written
// the value.
struct PartAttributeDialogs {
    int16_t (*editFill)(QplWindow* window, FillStyleEntry* fill);
    int16_t (*editLine)(QplWindow* window, LineRequest* line, int16_t switchOffered);
    int16_t (*editTextStyle)(QplWindow* window, ChartTextStyle* style);
    int16_t (*editMarker)(QplWindow* window, CurveMarker* marker, int16_t sizeOnly, int16_t fillAllowed);
    int16_t (*editColour)(QplWindow* window, ColourRecord* colour);
};
void setPartAttributeDialogs(const PartAttributeDialogs* dialogs);
